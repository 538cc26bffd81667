#pragma once
// File downloads, answered at once.
//
// `getfile` (GetFile): the file named by the fourth field, sent as raw bytes instead of an XML
// answer. The fifth field picks the folder: "bmp" CaipPic (pictures and the devices' text files),
// "png" Skins, "mpg" media. Under a UTF-8 answer, a name containing ".txt" is a text file of
// CaipPic, sent converted from GBK to UTF-8. Pictures for the devices of the scrambling group
// have their first 1024 bytes scrambled with the device UID (not the text files "…m.txt",
// "…c.txt" and videos ".mp4"). A file that cannot be served gets an error answer; the log line
// says why.
//
// `getupdatelist` (GetUpdateList): the update list the devices expect, a fixed sample.
#include <cstddef>

namespace orvanta::waiterhub::protocol {
class CommandContext;
}

namespace orvanta::waiterhub::commands {

// The bytes of a picture that are scrambled for the scrambling group.
inline constexpr std::size_t kScrambledPictureBytes = 1024;

void GetFile(protocol::CommandContext& ctx);
void GetUpdateList(protocol::CommandContext& ctx);

}  // namespace orvanta::waiterhub::commands
