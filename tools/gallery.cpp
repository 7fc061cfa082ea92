// gallery: writes every picture of the package, built with the runtime's buildPicture
// from each program's built-in data, and the opening screen that `start` leaves for
// `menu`, as PNG files scaled 4x into the first folder; and a screen of every program at
// a moment a child sees it into the second.
//
//   gallery docs/pictures docs/screens        (make gallery)
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "builtin/longprod.h"
#include "builtin/menu.h"
#include "builtin/pointprod.h"
#include "builtin/prodsheet.h"
#include "builtin/start.h"
#include "builtin/timesdrill.h"
#include "package/entries.h"
#include "runtime/picture_catalogue.h"
#include "runtime/platform/headless/headless.h"
#include "runtime/png.h"
#include "runtime/program.h"
#include "runtime/runtime.h"
#include "start/start.h"
#include "tools/package_run.h"

namespace {

constexpr int scale = 4;
std::filesystem::path folder;
int failures = 0;

void save(const std::string& name, const std::vector<uint8_t>& pixels, int w, int h) {
    std::string path = (folder / (name + ".png")).string();
    if (!rt::writePng(path, pixels.data(), w, h, scale)) {
        std::fprintf(stderr, "gallery: cannot write %s\n", path.c_str());
        ++failures;
        return;
    }
    std::printf("%s (%d x %d)\n", path.c_str(), w, h);
}

void savePicture(const std::string& name, const rt::ImageBlock& block) {
    int w = block.widthPixels(), h = block.heightRows();
    std::vector<uint8_t> pixels(std::size_t(w) * std::size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) pixels[std::size_t(y) * std::size_t(w) + std::size_t(x)] = uint8_t(block.pixel(x, y));
    save(name, pixels, w, h);
}

// Builds `names` in order from `data`, starting at data line `line`, as the catalogue says.
void buildAndSave(std::string_view data, std::size_t line, const std::vector<std::string>& names) {
    rt::DataReader reader(data);
    reader.restore(line);
    for (const std::string& name : names) {
        const catalogue::Picture* p = catalogue::find(name);
        rt::ImageBlock block(std::size_t(p->capacity));
        rt::buildPicture(block, *p, reader);
        if (reader.exhausted()) {
            std::fprintf(stderr, "gallery: %s ran past the end of its program's data\n", name.c_str());
            ++failures;
        }
        savePicture(name, block);
    }
}

void saveOpeningScreen() {
    rt::HeadlessPlatform platform;
    rt::RunEnd end = platform.run([&] {
        rt::startMachine(platform, "start");
        start::runStart();
    });
    if (end.why != rt::RunEnd::Why::handOver || end.program != "menu") {
        std::fprintf(stderr, "gallery: start did not hand over to menu\n");
        ++failures;
    }
    const auto& p = platform.lastFrame().pixels();
    save("opening", std::vector<uint8_t>(p.begin(), p.end()), rt::screenWidth, rt::screenHeight);
}

// Each program with gallery keys in its description, run headless from the menu's
// hand-over until it waits for a key it has not been given; the screen it shows then is
// the one saved.
void saveProgramScreens(const std::filesystem::path& screens) {
    // The programs run in a scratch folder of their own, with a student who has played a
    // little, so the menu shows each kind of standing.
    std::string scratch = (std::filesystem::temp_directory_path() / "multiplication-gallery-XXXXXX").string();
    if (!mkdtemp(scratch.data())) {
        std::fprintf(stderr, "gallery: cannot make a scratch folder\n");
        ++failures;
        return;
    }
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(scratch);
    std::ofstream("scores.DAT", std::ios::binary)
        << std::string("Room 4         Kim    ") + "10090000" "04030000" + std::string(16, '0');
    for (const package::Entry& p : package::entries) {
        const rt::Program* described = rt::findProgram(p.name);
        if (!described || !described->galleryKeys) continue;
        rt::HeadlessPlatform platform;
        platform.setRandomValues({0.35, 0.62, 0.45, 0.71, 0.28, 0.83, 0.52, 0.44, 0.66, 0.31, 0.77, 0.58});
        platform.typeText(described->galleryKeys);
        rt::RunEnd end = packagerun::runProgram(platform, p.name, p.run);
        if (end.why != rt::RunEnd::Why::outOfKeys) {
            std::fprintf(stderr, "gallery: %s did not wait for a key\n", p.name);
            ++failures;
        }
        const auto& pixels = platform.lastFrame().pixels();
        std::filesystem::path keep = folder;
        folder = screens;
        save(p.name, std::vector<uint8_t>(pixels.begin(), pixels.end()), rt::screenWidth, rt::screenHeight);
        folder = keep;
    }
    std::filesystem::current_path(previous);
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: gallery <pictures folder> <screens folder>\n");
        return 2;
    }
    folder = std::filesystem::absolute(argv[1]);
    const std::filesystem::path screens = std::filesystem::absolute(argv[2]);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::filesystem::create_directories(screens, ec);

    buildAndSave(builtin::start, 0,
                 {"cornerPicture", "bannerPicture", "openingHeaderPicture", "presentsPicture", "pressKeyPicture",
                  "digitPicture1", "digitPicture2", "digitPicture3", "digitPicture4", "digitPicture5",
                  "digitPicture6", "digitPicture7", "digitPicture8", "digitPicture9", "digitPicture0"});
    buildAndSave(builtin::menu, 0, {"guidePicture", "donePicture"});
    buildAndSave(builtin::longprod, 0, {"timesSignPicture", "commaPicture"});
    buildAndSave(builtin::pointprod, 1, {"pointerPicture"});  // after its times sign (line 0)
    buildAndSave(builtin::pointprod, 2, {"decimalsTitlePicture"});
    buildAndSave(builtin::timesdrill, 1, {"timesTablesTitlePicture"});  // after the option names
    buildAndSave(builtin::prodsheet, 0, {"worksheetsTitlePicture"});
    saveOpeningScreen();
    saveProgramScreens(screens);
    return failures ? 1 : 0;
}
