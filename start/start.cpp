#include "start/start.h"

#include "builtin/start.h"
#include "runtime/picture_catalogue.h"
#include "runtime/runtime.h"

namespace start {

namespace {

// start's built-in data: the picture tables, then the word lists. One read
// position, front to back.
std::optional<rt::DataReader> reader;
rt::DataReader& data() {
    if (!reader) reader.emplace(builtin::start);
    return *reader;
}

// start's own pictures, for the opening screen only (their capacities).
rt::ImageBlock openingHeaderPicture{2151};
rt::ImageBlock presentsPicture{601};

const rt::FreshEachProgram freshStart{[] {
    reader.reset();
    openingHeaderPicture = rt::ImageBlock{2151};
    presentsPicture = rt::ImageBlock{601};
}};

// The digit pictures' catalogue rows, by digit.
constexpr std::array<const catalogue::Picture*, 10> digitRows{
    &catalogue::picture("digitPicture0"), &catalogue::picture("digitPicture1"), &catalogue::picture("digitPicture2"),
    &catalogue::picture("digitPicture3"), &catalogue::picture("digitPicture4"), &catalogue::picture("digitPicture5"),
    &catalogue::picture("digitPicture6"), &catalogue::picture("digitPicture7"), &catalogue::picture("digitPicture8"),
    &catalogue::picture("digitPicture9")};

// The data lies in the order corner, banner, header, PRESENTS, key prompt, digits, texts,
// in lines of ten numbers, but steps 5 to 7 build the banner first: each of
// the three moves the read position to the start of its own table's line. From the
// header on, the tables follow in the order they are built.
constexpr std::size_t cornerLine = 0;                         // 352 values: lines 0-35
constexpr std::size_t bannerLine = cornerLine + (352 + 9) / 10;  // 727 values: lines 36-108
constexpr std::size_t headerLine = bannerLine + (727 + 9) / 10;  // 2038 values from line 109

// 4. "Loading. . ." at row 10, column 15, with a new line.
void showLoading() {
    rt::setCursor(10, 15);
    rt::printLine("Loading. . .");
}

// 5. bannerPicture.
void buildBannerPicture() {
    data().restore(bannerLine);
    rt::buildPicture(rt::shared().bannerPicture, catalogue::picture("bannerPicture"), data());
}

// 6. cornerPicture.
void buildCornerPicture() {
    data().restore(cornerLine);
    rt::buildPicture(rt::shared().cornerPicture, catalogue::picture("cornerPicture"), data());
}

// 7. openingHeaderPicture.
void buildOpeningHeaderPicture() {
    data().restore(headerLine);
    rt::buildPicture(openingHeaderPicture, catalogue::picture("openingHeaderPicture"), data());
}

// 8. Clear the screen (this removes "Loading. . ."), then the header at the top.
void showOpeningHeader() {
    rt::clearScreen();
    rt::drawImage(0, 0, openingHeaderPicture, rt::actionOverwrite);
}

// 9. presentsPicture, drawn at (82, 69): ten pixels above the rectangle it is built from.
void showPresents() {
    rt::buildPicture(presentsPicture, catalogue::picture("presentsPicture"), data());
    rt::drawImage(82, 69, presentsPicture, rt::actionOverwrite);
}

// 10. pressKeyPicture.
void buildPressKeyPicture() {
    rt::buildPicture(rt::shared().pressKeyPicture, catalogue::picture("pressKeyPicture"), data());
}

// 11. The ten digitPictures: digit 1 first, then 2 to 9, digit 0 last.
void buildDigitPictures() {
    for (int n = 1; n <= 10; ++n)
        rt::buildPicture(rt::shared().digitPictures[std::size_t(n % 10)], *digitRows[n % 10], data());
}

// 12. The shared word lists, entries 1 to n; entry 0 stays empty.
template <std::size_t N> void readWordList(std::array<std::string, N>& list, std::size_t count) {
    list[0].clear();
    for (std::size_t i = 1; i <= count; ++i) list[i] = data().readText();
}

void fillWordLists() {
    rt::HandOverValues& v = rt::shared();
    readWordList(v.optionNames, 4);
    readWordList(v.choiceLabels, 9);
    readWordList(v.praiseWords, 6);
    readWordList(v.endChoices, 4);
}

// 13. Multiplication in the lower half of the opening screen.
void showBanner() { rt::drawImage(43, 120, rt::shared().bannerPicture, rt::actionOverwrite); }

}  // namespace

void runStart() {
    rt::clearScreen();           // 1
    // 2 and 3, the display mode and the cursor's shape: the screen model has the one mode
    // and draws no text cursor, so neither changes anything.
    showLoading();               // 4
    buildBannerPicture();        // 5
    buildCornerPicture();        // 6
    buildOpeningHeaderPicture(); // 7
    showOpeningHeader();         // 8
    showPresents();              // 9
    buildPressKeyPicture();      // 10
    buildDigitPictures();        // 11
    fillWordLists();             // 12
    showBanner();                // 13
    rt::handOver("menu");        // 14
}

}  // namespace start
