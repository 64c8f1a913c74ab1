#pragma once
// The browser build's page (index.html, atelier.js, atelier.wasm, atelier.data, ...) served from
// a folder beside the API, so the page and the game's endpoints share one origin.
#include <filesystem>

namespace httplib {
class Server;
}

namespace Server {

// GET and HEAD of "/" (index.html) and of every file below `root`, with its content type. A file
// with a compressed twin (X.br, X.gz, made when the page is built) goes out compressed to a
// browser that accepts that encoding; httplib compresses text types itself. Paths that climb out,
// name hidden files or name folders are answered 404. Register after the API's routes: a GET
// that they answer never reaches these.
void ServeWebFiles(httplib::Server& http, const std::filesystem::path& root);

// The content type of a file by its extension; application/octet-stream for unknown ones.
const char* WebContentType(const std::filesystem::path& file);

}  // namespace Server
