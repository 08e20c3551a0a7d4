// How interface fields read from scene files: text alignment and fill method by name, and the
// float field references the touch controls write into.
#include "engine/content/json_util.h"
#include "engine/content/load_context.h"
#include "engine/core/object.h"
#include "engine/ui/float_field.h"
#include "engine/ui/image.h"
#include "engine/ui/text_layout.h"

namespace sl {

// Fills in the class and field name from "Class.field", or sets the error and returns false.
bool resolveFloatFieldName(FloatField& f, const std::string& classDotField, std::string& error);

using content::Json;

// A field named by one of a fixed list of words.
template <class E, bool (*Parse)(std::string_view, E&)>
bool readNamed(const Json& j, void* m, const char* choices, std::string& e) {
    // The type is tested first, since reading a string out of another kind of value throws. E must
    // be the real type of the field, because m arrives untyped.
    if (j.is_string() && Parse(j.get<std::string>(), *static_cast<E*>(m))) return true;
    e = std::string("expected one of ") + choices + ", got " +
        (j.is_string() ? "'" + j.get<std::string>() + "'" : content::typeName(j));
    return false;
}

template <>
const FieldCodec& CodecFor<TextAlign>::get() {
    // Built on first use and kept for the whole run, so the returned reference stays valid.
    static const FieldCodec c{
        "text alignment", [](const Json& j, void* m, LoadContext&, std::string& e) {
            // The word list only serves the error message; parsing uses the table in
            // parseTextAlign, so a new alignment has to be added in both.
            return readNamed<TextAlign, parseTextAlign>(
                j, m, "TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight", e);
        }};
    return c;
}

template <>
const FieldCodec& CodecFor<FillMethod>::get() {
    static const FieldCodec c{"fill method", [](const Json& j, void* m, LoadContext&, std::string& e) {
                                  return readNamed<FillMethod, parseFillMethod>(
                                      j, m, "None, Horizontal, Vertical, Radial", e);
                              }};
    return c;
}

template <>
const FieldCodec& CodecFor<ImageShape>::get() {
    static const FieldCodec c{"image shape", [](const Json& j, void* m, LoadContext&, std::string& e) {
                                  return readNamed<ImageShape, parseImageShape>(j, m, "Rect, Circle, Ring, Rounded", e);
                              }};
    return c;
}

// Follows the same pattern as readNamed: a non-string or an unknown name gives an error that
// quotes what was found.
template <>
const FieldCodec& CodecFor<FontFace>::get() {
    static const FieldCodec c{"font face", [](const Json& j, void* m, LoadContext&, std::string& e) {
                                  if (j.is_string() && parseFontFace(j.get<std::string>(), *static_cast<FontFace*>(m)))
                                      return true;
                                  e = "expected one of text, display, condensed, icon, got " +
                                      (j.is_string() ? "'" + j.get<std::string>() + "'" : content::typeName(j));
                                  return false;
                              }};
    return c;
}

template <>
const FieldCodec& CodecFor<FloatField>::get() {
    static const FieldCodec c{"float field reference", [](const Json& j, void* m, LoadContext& ctx, std::string& e) {
                                  auto* f = static_cast<FloatField*>(m);
                                  // Null clears the reference, so a scene can state outright that
                                  // a control writes nowhere.
                                  if (j.is_null()) {
                                      *f = {};
                                      return true;
                                  }
                                  // Both keys must be strings and nothing else may be present, so
                                  // a stray third key is reported. The presence checks come before
                                  // the lookups because indexing a const object by a missing key
                                  // is not allowed.
                                  if (!j.is_object() || !j.contains("ref") || !j["ref"].is_string() ||
                                      !j.contains("field") || !j["field"].is_string() || j.size() != 2) {
                                      e = "expected a field reference {\"ref\": \"path/to/object\", \"field\": "
                                          "\"Class.field\"} or null, got " +
                                          content::typeName(j);
                                      return false;
                                  }
                                  // The field name depends on the class alone and is checked at
                                  // once. The object is looked up later, through deferRef.
                                  if (!resolveFloatFieldName(*f, j["field"].get<std::string>(), e)) return false;
                                  const ClassInfo* cls = f->cls;
                                  // Holds the bare address of the field, so the component that
                                  // owns it must not move or go away before the deferred
                                  // references are resolved.
                                  ctx.deferRef(j["ref"].get<std::string>(), [f, cls](Object* o, std::string& err) {
                                      // The object must carry a component of the named class. On
                                      // failure the target and path are left as they were.
                                      if (!detail::firstComponentOf(o, *cls)) {
                                          err = "object '" + o->path() + "' has no " + cls->name +
                                                " component for field '" + f->name + "'";
                                          return false;
                                      }
                                      f->target = o;
                                      f->path = o->path();
                                      return true;
                                  });
                                  // Success here covers the form and the field name only; a wrong
                                  // object shows up when the deferred step runs.
                                  return true;
                              }};
    return c;
}

}  // namespace sl
