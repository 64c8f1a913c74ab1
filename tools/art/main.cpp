// atelier_art: draws the game's pictures from its JSON catalogues.
//   atelier_art --resources DIR --pictures FILE [--font FILE] [--figure DIR] [--out DIR] [--own DIR]
//               [--preview SHEET.png]
// --font, --figure: the pictures made from the emoji font and from our SVG drawings of her
// (tools/figure), written into --out (the build's resources folder).
//   atelier_art --contact-sheet OUT.png HEIGHT PICTURE... [-- PICTURE...]...
//               screenshots side by side, HEIGHT pixels high, a row per group ("--" starts the next).
// --own: our own drawings (resources/ itself, on request). Output is deterministic, and a file is
// rewritten only when its bytes change.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "tools/art/contact_sheet.h"
#include "tools/art/generate.h"

namespace {

bool Report(const Art::GenerateReport& report, const char* what) {
    for (auto& p : report.problems) std::cerr << "atelier_art: " << p << "\n";
    for (auto& e : report.errors) std::cerr << "atelier_art: " << e << "\n";
    std::cout << "atelier_art: " << report.written << " " << what << ", " << report.changed << " rewritten\n";
    return report.errors.empty();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && !std::strcmp(argv[1], "--contact-sheet")) {
        if (argc < 5 || std::atoi(argv[3]) <= 0) {
            std::cerr << "usage: atelier_art --contact-sheet OUT.png HEIGHT PICTURE... [-- PICTURE...]...\n";
            return 2;
        }
        std::vector<std::vector<std::filesystem::path>> rows(1);
        for (int i = 4; i < argc; ++i) {
            if (!std::strcmp(argv[i], "--"))
                rows.emplace_back();
            else
                rows.back().emplace_back(argv[i]);
        }
        std::string error;
        if (!Art::SaveContactSheet(rows, std::atoi(argv[3]), argv[2], error)) {
            std::cerr << "atelier_art: " << error << "\n";
            return 1;
        }
        return 0;
    }
    std::filesystem::path resources, pictures, font, figure, out, own, preview;
    bool usage = false;
    for (int i = 1; i < argc; ++i) {
        auto value = [&](std::filesystem::path& into) {
            if (i + 1 < argc)
                into = argv[++i];
            else
                usage = true;
        };
        if (!std::strcmp(argv[i], "--resources"))
            value(resources);
        else if (!std::strcmp(argv[i], "--pictures"))
            value(pictures);
        else if (!std::strcmp(argv[i], "--font"))
            value(font);
        else if (!std::strcmp(argv[i], "--figure"))
            value(figure);
        else if (!std::strcmp(argv[i], "--out"))
            value(out);
        else if (!std::strcmp(argv[i], "--own"))
            value(own);
        else if (!std::strcmp(argv[i], "--preview"))
            value(preview);
        else
            usage = true;
    }
    if (usage || resources.empty() || pictures.empty() || (font.empty() && figure.empty()) != out.empty()) {
        std::cerr << "usage: atelier_art --resources DIR --pictures FILE [--font FILE] [--figure DIR] [--out DIR]"
                     " [--own DIR] [--preview SHEET.png]\n";
        return 2;
    }
    bool ok = true;
    if (!font.empty()) {
        std::string error;
        auto emoji = Art::EmojiFont::Open(font, error);
        if (!emoji) {
            std::cerr << "atelier_art: " << error << "\n";
            return 1;
        }
        ok = Report(Art::GenerateFontArt(resources, pictures, *emoji, out), "pictures from the emoji font") && ok;
    }
    if (!figure.empty())
        ok = Report(Art::GenerateFigureArt(resources, pictures, figure, out), "pictures of her from SVG") && ok;
    if (!own.empty()) ok = Report(Art::GenerateOwnArt(resources, pictures, own), "pictures of our own") && ok;
    if (!preview.empty()) {
        std::vector<std::filesystem::path> drawn;
        if (!out.empty()) drawn.push_back(out);
        drawn.push_back(own.empty() ? resources : own);
        if (!Art::SavePreview(resources, figure, drawn, preview)) {
            std::cerr << "atelier_art: cannot write the preview " << preview.string() << "\n";
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
