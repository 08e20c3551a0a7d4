// Where the packaged art was extracted (build/art by default, SL_ART_DIR overrides it): the
// textures and models the renderer draws and the recordings the audio plays. Nothing in there
// is committed; a build without it still runs on the plain colours and generated sounds.
#pragma once

#include <string>

namespace sl {

const std::string& artDir();
void setArtDir(std::string dir);
// The absolute path of a file under the art folder, or "" when it is not there.
std::string artFile(const std::string& relative);

}  // namespace sl
