// atelier_art: draws every picture of the game from the JSON catalogues into resources/.
//   atelier_art --resources DIR [--out DIR] [--preview SHEET.png]
// Output is deterministic and a file is rewritten only when its bytes change.
#include <cstring>
#include <filesystem>
#include <iostream>

#include "tools/art/generate.h"

int main(int argc, char** argv) {
    std::filesystem::path resources, out, preview;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--resources") && i + 1 < argc)
            resources = argv[++i];
        else if (!std::strcmp(argv[i], "--out") && i + 1 < argc)
            out = argv[++i];
        else if (!std::strcmp(argv[i], "--preview") && i + 1 < argc)
            preview = argv[++i];
        else
            resources.clear(), i = argc;
    }
    if (resources.empty()) {
        std::cerr << "usage: atelier_art --resources DIR [--out DIR] [--preview SHEET.png]\n";
        return 2;
    }
    if (out.empty()) out = resources;

    const Art::GenerateReport report = Art::Generate(resources, out);
    for (auto& p : report.problems) std::cerr << "atelier_art: " << p << "\n";
    for (auto& e : report.errors) std::cerr << "atelier_art: " << e << "\n";
    bool ok = report.errors.empty();
    if (!preview.empty() && !Art::SavePreview(resources, preview)) {
        std::cerr << "atelier_art: cannot write the preview " << preview.string() << "\n";
        ok = false;
    }
    std::cout << "atelier_art: " << report.written << " pictures, " << report.changed << " rewritten\n";
    return ok ? 0 : 1;
}
