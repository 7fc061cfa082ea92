// gallery: writes every picture of the package, built with the runtime's buildPicture
// from each program's built-in data, and the opening screen that `start` leaves for
// `menu`, as PNG files scaled 4x into the folder given as its argument.
//
//   gallery docs/pictures        (make gallery)
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/builtin.h"
#include "runtime/png.h"
#include "runtime/platform/headless.h"
#include "runtime/runtime.h"
#include "start/start.h"
#include "tools/picture_catalogue.h"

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
        std::vector<rt::WordRange> zero, table;
        for (const auto& r : p->zeroRuns)
            if (r.last >= r.first) zero.push_back({r.first, r.last});
        for (const auto& r : p->tableRuns)
            if (r.last >= r.first) table.push_back({r.first, r.last});
        rt::ImageBlock block(std::size_t(p->capacity));
        rt::buildPicture(block, p->x1, p->y1, p->x2, p->y2, p->height, zero, table, reader);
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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gallery <folder>\n");
        return 2;
    }
    folder = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);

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
    return failures ? 1 : 0;
}
