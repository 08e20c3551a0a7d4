// extract_art: copies the packaged art the game uses into the build folder.
//
//   extract_art MANIFEST OUT_DIR
//
// The manifest (assets/art/manifest.json) lists every file by its destination under OUT_DIR and
// its source: an entry of a zip archive (the .pk3 files of the texture and model packages) or a
// plain file (fonts). Nothing else is copied, so the build folder holds only what the game
// draws. Each package's copyright file goes to OUT_DIR/licenses/, and OUT_DIR/CREDITS.txt says
// which file came from which package under which licence.
//
// A missing package is not an error: the game falls back to plain colours and the default face,
// so the tool says what it skipped and exits 0. A damaged archive or a bad manifest is an error.
#include <zlib.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Copies files listed in a JSON manifest into a folder in one pass. main takes the entries in
// order: it checks the destination, gets the bytes from a Zip or a plain file, writes them and
// adds a paragraph to the credits text. Zip::open must succeed before extract can find a name, and
// main keeps opened archives and the errors of the others in two maps, so that no archive is read
// twice. Licence texts and the credits come last, built from what was really copied.
uint32_t crc32(const uint8_t* p, size_t n) {
    static uint32_t table[256];
    static bool ready = false;
    // The table is built on the first call and reused. Each slot is its index pushed through eight
    // shift steps: 128 shifts down to 1 in seven steps, and the eighth makes table[128] equal to
    // 0xEDB88320.
    if (!ready) {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        ready = true;
    }
    // Starting from all ones and inverting at the end is what the zip CRC-32 requires. Empty input
    // therefore gives 0.
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) c = table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Both readers take little-endian values whatever the host's byte order: 50 4B reads as 0x4B50.
// They check no bounds, so the caller must know that 2 or 4 bytes are there.
uint32_t le16(const uint8_t* p) { return p[0] | (p[1] << 8); }
// The top byte is cast first because a byte of 0x80 or more, shifted by 24 as a plain int, would
// run into the sign bit.
uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

// Replaces the old content of `out`; when the file cannot be opened, `out` is left as it was.
bool readFile(const fs::path& path, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool writeFile(const fs::path& path, const uint8_t* data, size_t n) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(n));
    return static_cast<bool>(out);
}

// A zip archive read whole; entries are found through its central directory.
class Zip {
public:
    // One central directory record. `packed` and `size` are the byte counts before and after
    // unpacking, and `local` is the offset of the entry's local header, not of its data.
    struct Entry {
        uint32_t method, crc, packed, size, local;
    };

    bool open(const fs::path& path, std::string& error) {
        if (!readFile(path, data_)) {
            error = "cannot read";
            return false;
        }
        // The end record sits in the last 64 KiB + 22 bytes (after an optional comment).
        const size_t n = data_.size();
        size_t end = std::string::npos;
        // Searches backwards, so the match nearest the end of the file wins. With n = 100000 it
        // tries 99978 down to 34443. A file shorter than 22 bytes never enters the loop and is
        // reported as no zip archive.
        for (size_t i = n >= 22 ? n - 22 : 0; i + 22 <= n && i + 65557 >= n; --i) {
            if (le32(&data_[i]) == 0x06054b50) {
                end = i;
                break;
            }
            // The index is unsigned: decrementing it past 0 would wrap round to a huge value.
            if (i == 0) break;
        }
        if (end == std::string::npos) {
            error = "not a zip archive";
            return false;
        }
        const uint32_t count = le16(&data_[end + 10]);
        size_t p = le32(&data_[end + 16]);
        for (uint32_t k = 0; k < count; ++k) {
            // The 46 fixed bytes must fit before any field is read. This also catches a previous
            // record whose lengths led past the end of the data.
            if (p + 46 > n || le32(&data_[p]) != 0x02014b50) {
                error = "damaged central directory";
                return false;
            }
            const uint32_t nameLen = le16(&data_[p + 28]), extra = le16(&data_[p + 30]), comment = le16(&data_[p + 32]);
            if (p + 46 + nameLen > n) {
                error = "damaged central directory";
                return false;
            }
            std::string name(reinterpret_cast<const char*>(&data_[p + 46]), nameLen);
            // The braces follow the field order of Entry. If a name occurs twice, the later record
            // replaces the earlier one.
            entries_[name] = {le16(&data_[p + 10]), le32(&data_[p + 16]), le32(&data_[p + 20]), le32(&data_[p + 24]),
                              le32(&data_[p + 42])};
            // The three variable parts follow the fixed 46 bytes, so a record with a 9-byte name
            // and nothing else is 55 bytes long.
            p += 46 + nameLen + extra + comment;
        }
        return true;
    }

    // The bytes of one entry, checked against its CRC.
    bool extract(const std::string& name, std::vector<uint8_t>& out, std::string& error) const {
        auto it = entries_.find(name);
        if (it == entries_.end()) {
            error = "no such entry";
            return false;
        }
        const Entry& e = it->second;
        const size_t n = data_.size();
        if (e.local + 30 > n || le32(&data_[e.local]) != 0x04034b50) {
            error = "damaged local header";
            return false;
        }
        // The name and extra lengths are read again from the local header, since its extra field
        // may differ in length from the central one. With local = 0, an 8-byte name and 28 extra
        // bytes, the data starts at 66.
        const size_t start = e.local + 30 + le16(&data_[e.local + 26]) + le16(&data_[e.local + 28]);
        if (start + e.packed > n) {
            error = "entry runs past the end of the archive";
            return false;
        }
        // Sized from the directory before unpacking, so after a later failure `out` holds unusable
        // bytes and the caller must go by the return value.
        out.resize(e.size);
        if (e.method == 0) {
            if (e.packed != e.size) {
                error = "stored entry with two sizes";
                return false;
            }
            std::copy_n(&data_[start], e.size, out.begin());
        } else if (e.method == 8) {
            // Raw deflate (no zlib header), as zip archives store it.
            z_stream zs{};
            bool ok = inflateInit2(&zs, -MAX_WBITS) == Z_OK;
            if (ok) {
                zs.next_in = const_cast<Bytef*>(&data_[start]);
                zs.avail_in = static_cast<uInt>(e.packed);
                zs.next_out = out.data();
                zs.avail_out = static_cast<uInt>(e.size);
                // The whole output buffer is offered at once, so the stream must both end and fill
                // it exactly; a shorter or longer result counts as damage.
                ok = inflate(&zs, Z_FINISH) == Z_STREAM_END && zs.total_out == e.size;
                inflateEnd(&zs);
            }
            if (!ok) {
                error = "cannot inflate";
                return false;
            }
        } else {
            error = "compression method " + std::to_string(e.method) + " not supported";
            return false;
        }
        if (crc32(out.data(), out.size()) != e.crc) {
            error = "checksum mismatch";
            return false;
        }
        return true;
    }

private:
    std::vector<uint8_t> data_;
    // Holds offsets into data_ rather than pointers, so an opened Zip can be moved into main's
    // map.
    std::map<std::string, Entry> entries_;
};

// Destinations come from the repository, but a slip must still not write outside OUT_DIR.
bool safeRelative(const std::string& p) {
    if (p.empty() || p.front() == '/') return false;
    // Compares whole path components: "a/../b" is refused even though it would stay inside, while
    // "..a" passes.
    for (const auto& part : fs::path(p))
        if (part == "..") return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: extract_art MANIFEST OUT_DIR\n");
        return 2;
    }
    const fs::path out = argv[2];
    nlohmann::json manifest;
    // A manifest that cannot be opened also ends up here, because parsing the empty stream throws.
    try {
        std::ifstream in(argv[1]);
        manifest = nlohmann::json::parse(in);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "extract_art: %s: %s\n", argv[1], e.what());
        return 1;
    }

    std::map<std::string, Zip> archives;
    std::map<std::string, std::string> archiveErrors;
    std::map<std::string, bool> packagesUsed;
    int copied = 0, skipped = 0, failed = 0;
    std::string credits =
        "Strikeline uses the following packaged art and fonts, extracted from Debian packages at build time.\n"
        "Each package's copyright file is in licenses/. Our code's licence does not change theirs.\n\n";

    for (const auto& f : manifest.at("files")) {
        const std::string dest = f.at("out").get<std::string>();
        const std::string pkg = f.at("package").get<std::string>();
        if (!safeRelative(dest)) {
            std::fprintf(stderr, "extract_art: destination '%s' leaves the output folder\n", dest.c_str());
            return 1;
        }
        std::vector<uint8_t> bytes;
        std::string error, source;
        bool ok = false;
        if (f.contains("archive")) {
            const std::string arch = f.at("archive").get<std::string>();
            const std::string entry = f.at("entry").get<std::string>();
            source = arch + ":" + entry;
            // After this block the archive is in exactly one of the two maps, which is why the
            // at() below always finds it.
            if (!archives.count(arch) && !archiveErrors.count(arch)) {
                Zip z;
                std::string e;
                if (!fs::exists(arch))
                    archiveErrors[arch] = "missing (package " + pkg + " not installed)";
                else if (z.open(arch, e))
                    archives.emplace(arch, std::move(z));
                else
                    archiveErrors[arch] = e;
            }
            if (auto ae = archiveErrors.find(arch); ae != archiveErrors.end()) {
                error = ae->second;
                // The "missing" prefix decides between skipped and failed, so the text set above
                // and this test must change together. The messages from open() must not begin with
                // that word.
                if (error.rfind("missing", 0) == 0) {
                    ++skipped;
                    continue;
                }
            } else {
                ok = archives.at(arch).extract(entry, bytes, error);
            }
        } else {
            source = f.at("file").get<std::string>();
            if (!fs::exists(source)) {
                ++skipped;
                continue;
            }
            ok = readFile(source, bytes);
            if (!ok) error = "cannot read";
        }
        // A bad source is counted and the loop goes on, so one run reports them all; the count
        // turns the exit code into 1.
        if (!ok) {
            std::fprintf(stderr, "extract_art: %s: %s\n", source.c_str(), error.c_str());
            ++failed;
            continue;
        }
        if (!writeFile(out / dest, bytes.data(), bytes.size())) {
            std::fprintf(stderr, "extract_art: cannot write %s\n", (out / dest).c_str());
            return 1;
        }
        ++copied;
        packagesUsed[pkg] = true;
        credits += dest + "\n    from " + source + "\n    package " + pkg + ", licence " +
                   f.value("licence", std::string("see licenses/") + pkg + ".copyright") + "\n";
        if (f.contains("author")) credits += "    by " + f.at("author").get<std::string>() + "\n";
    }

    for (const auto& [pkg, used] : packagesUsed) {
        std::vector<uint8_t> text;
        const fs::path copyright = fs::path("/usr/share/doc") / pkg / "copyright";
        if (used && readFile(copyright, text))
            writeFile(out / "licenses" / (pkg + ".copyright"), text.data(), text.size());
    }
    writeFile(out / "CREDITS.txt", reinterpret_cast<const uint8_t*>(credits.data()), credits.size());

    for (const auto& [arch, e] : archiveErrors) std::printf("extract_art: skipped %s: %s\n", arch.c_str(), e.c_str());
    std::printf("extract_art: %d files into %s, %d skipped (package missing), %d failed\n", copied, out.c_str(),
                skipped, failed);
    return failed ? 1 : 0;
}
