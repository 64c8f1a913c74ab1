#pragma once
// A small generated PNG for the notice image, so the server needs no picture file.
#include <string>

namespace Server {

// An RGBA picture of `width` x `height`: a warm gradient with a light frame.
std::string MakeNoticePng(int width = 320, int height = 160);

}  // namespace Server
