/*
 * Packs the state one program leaves for the next into a byte block, and unpacks it again. Writer
 * and Reader move through the same fields in the same order, so encodeHandOver and decodeHandOver
 * must be changed together. The block opens with a mark, a version and its total size, and closes
 * with a CRC-32 of all that comes before. Decoding checks this frame first, then the fields, and
 * gives either a complete block or nothing.
 */
#include "runtime/handover.h"

#include <algorithm>
#include <cstring>

#include "runtime/checksum.h"

namespace rt {

namespace {

constexpr char magic[8] = {'M', 'U', 'L', 'T', 'H', 'A', 'N', 'D'};
// The decoder accepts only this exact number, so a change of layout needs a new one; otherwise old
// blocks would be read with the wrong fields.
constexpr uint32_t version = 2;

class Writer {
public:
    void bytes(const void* p, std::size_t n) {
        auto b = static_cast<const uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    }
    void u8(uint8_t v) { out.push_back(v); }
    void u16(uint16_t v) { u8(uint8_t(v)); u8(uint8_t(v >> 8)); }
    void u32(uint32_t v) { u16(uint16_t(v)); u16(uint16_t(v >> 16)); }
    void text(const std::string& s) {
        // The length is stored in one byte, so a longer text is cut to 255 bytes.
        std::size_t n = std::min(s.size(), maxTextBytes);
        u8(uint8_t(n));
        bytes(s.data(), n);
    }
    // Always the slot's own capacity, whatever block a program put there.
    void image(const ImageBlock& b, std::size_t capacity) {
        u16(uint16_t(capacity));
        // word() gives 0 past the end, so a smaller block is filled up with zeros and a larger one
        // is cut.
        for (std::size_t i = 0; i < capacity; ++i) u16(b.word(i));
    }
    std::vector<uint8_t> out;
};

class Reader {
public:
    Reader(const uint8_t* p, std::size_t n) : p_(p), n_(n) {}
    bool ok() const { return ok_; }
    bool done() const { return at_ == n_; }
    uint8_t u8() {
        // A read past the end gives 0 and clears ok_, which is never set again. Callers can
        // therefore read many fields in a row and check once at the end.
        if (at_ >= n_) { ok_ = false; return 0; }
        return p_[at_++];
    }
    // The low byte is read in a statement of its own, because the operands of | may be evaluated
    // in either order.
    uint16_t u16() { uint16_t lo = u8(); return uint16_t(lo | (u8() << 8)); }
    uint32_t u32() { uint32_t lo = u16(); return lo | (uint32_t(u16()) << 16); }
    std::string text() {
        std::size_t len = u8();
        if (at_ + len > n_) { ok_ = false; return {}; }
        std::string s(reinterpret_cast<const char*>(p_ + at_), len);
        at_ += len;
        return s;
    }
    // A picture must come with exactly the capacity its slot has, and well-formed sizes.
    void image(ImageBlock& b) {
        if (u16() != b.capacity()) { ok_ = false; return; }
        for (auto& w : b.words) w = u16();
        if (!b.wellFormed()) ok_ = false;
    }
    void skip(std::size_t n) {
        if (at_ + n > n_) { ok_ = false; return; }
        at_ += n;
    }
    const uint8_t* here() const { return p_ + at_; }

private:
    const uint8_t* p_;
    std::size_t n_, at_ = 0;
    bool ok_ = true;
};

// What a program of the package ever puts in a text: printable ASCII, a name and a class
// as long as the record's fields, a word or label no longer than a screen row.
constexpr std::size_t nameLength = 7, classLength = 15, wordLength = 40;

bool printableWithin(const std::string& text, std::size_t length) {
    if (text.size() > length) return false;
    // Where char is signed, bytes from 128 up are negative and fail the lower bound; where it is
    // unsigned, they fail the upper one.
    for (char c : text)
        if (c < 32 || c > 126) return false;
    return true;
}

template <std::size_t N> bool listPrintable(const std::array<std::string, N>& list) {
    for (const auto& s : list)
        if (!printableWithin(s, wordLength)) return false;
    return true;
}

// Queued keys are left out here, since they may be control characters or extended keys;
// decodeHandOver checks them separately.
bool textsValid(const HandOverValues& v) {
    return printableWithin(v.studentName, nameLength) && printableWithin(v.studentKey, classLength) &&
           listPrintable(v.optionNames) && listPrintable(v.choiceLabels) && listPrintable(v.praiseWords) &&
           listPrintable(v.endChoices);
}

template <std::size_t N> void writeList(Writer& w, const std::array<std::string, N>& list) {
    for (const auto& s : list) w.text(s);
}
template <std::size_t N> void readList(Reader& r, std::array<std::string, N>& list) {
    for (auto& s : list) s = r.text();
}

}  // namespace

std::vector<uint8_t> encodeHandOver(const HandOverBlock& block) {
    Writer w;
    w.bytes(magic, sizeof magic);
    w.u32(version);
    w.u32(0);  // total size, filled in below
    const HandOverValues& v = block.values;
    w.text(v.studentName);
    w.text(v.studentKey);
    w.u16(uint16_t(v.recordNumber));
    writeList(w, v.optionNames);
    writeList(w, v.choiceLabels);
    writeList(w, v.praiseWords);
    writeList(w, v.endChoices);
    // A fresh set of values supplies the declared capacities, the same ones the decoder's own new
    // block expects.
    const HandOverValues slots;
    w.image(v.cornerPicture, slots.cornerPicture.capacity());
    w.image(v.pressKeyPicture, slots.pressKeyPicture.capacity());
    w.image(v.bannerPicture, slots.bannerPicture.capacity());
    for (const auto& d : v.digitPictures) w.image(d, slots.digitPictures[0].capacity());
    w.image(v.programTitlePicture, slots.programTitlePicture.capacity());
    w.image(v.guidePicture, slots.guidePicture.capacity());
    w.image(v.donePicture, slots.donePicture.capacity());
    // Four pixels share a byte, the first in the top two bits: colours 1, 2, 3, 0 give 0x6C. The
    // pixel count must divide by four, or the last step would read past the array.
    for (std::size_t i = 0; i < block.pixels.size(); i += 4)
        w.u8(uint8_t((block.pixels[i] & 3) << 6 | (block.pixels[i + 1] & 3) << 4 |
                     (block.pixels[i + 2] & 3) << 2 | (block.pixels[i + 3] & 3)));
    w.u8(uint8_t(block.cursorRow));
    w.u8(uint8_t(block.cursorColumn));
    // Negative positions survive the trip: -5 is stored as 0xFFFFFFFB and cast back to -5 by the
    // decoder.
    w.u32(uint32_t(block.window.x));
    w.u32(uint32_t(block.window.y));
    w.u32(uint32_t(block.window.width));
    w.u32(uint32_t(block.window.height));
    w.u8(block.window.fullScreen);
    w.u8(block.window.aspect43);
    w.u8(block.window.muted);
    w.u8(uint8_t(std::min<std::size_t>(block.keys.size(), 255)));
    for (std::size_t i = 0; i < block.keys.size() && i < 255; ++i) w.text(block.keys[i]);
    // The 4 added is the checksum still to come. The size goes in at offset 12, after the 8-byte
    // mark and 4-byte version, and before the checksum is taken, because the checksum covers it.
    uint32_t total = uint32_t(w.out.size() + 4);
    std::memcpy(&w.out[12], &total, 4);  // little-endian hosts only, as everything here
    w.u32(crc32(w.out.data(), w.out.size()));
    return w.out;
}

std::optional<HandOverBlock> decodeHandOver(const std::vector<uint8_t>& bytes) {
    // 20 bytes is the mark, version, size and checksum with no fields at all. The lower limit also
    // keeps size() - 4 below from wrapping round.
    if (bytes.size() < 20 || bytes.size() > (1u << 20)) return std::nullopt;
    if (std::memcmp(bytes.data(), magic, sizeof magic) != 0) return std::nullopt;
    uint32_t stored = 0;
    std::memcpy(&stored, bytes.data() + bytes.size() - 4, 4);
    if (crc32(bytes.data(), bytes.size() - 4) != stored) return std::nullopt;

    // The reader stops short of the checksum, so done() is true only when the fields end exactly
    // there.
    Reader r(bytes.data(), bytes.size() - 4);
    r.skip(sizeof magic);
    // || evaluates from left to right, so the version is read before the size.
    if (r.u32() != version || r.u32() != bytes.size()) return std::nullopt;
    HandOverBlock block;
    HandOverValues& v = block.values;
    v.studentName = r.text();
    v.studentKey = r.text();
    v.recordNumber = int16_t(r.u16());
    readList(r, v.optionNames);
    readList(r, v.choiceLabels);
    readList(r, v.praiseWords);
    readList(r, v.endChoices);
    r.image(v.cornerPicture);
    r.image(v.pressKeyPicture);
    r.image(v.bannerPicture);
    for (auto& d : v.digitPictures) r.image(d);
    r.image(v.programTitlePicture);
    r.image(v.guidePicture);
    r.image(v.donePicture);
    for (std::size_t i = 0; i < block.pixels.size() && r.ok(); i += 4) {
        uint8_t b = r.u8();
        // Undoes the packing: k = 0 shifts by 6 and k = 3 by 0.
        for (int k = 0; k < 4; ++k) block.pixels[i + k] = uint8_t((b >> (6 - 2 * k)) & 3);
    }
    block.cursorRow = r.u8();
    block.cursorColumn = r.u8();
    block.window.x = int32_t(r.u32());
    block.window.y = int32_t(r.u32());
    block.window.width = int32_t(r.u32());
    block.window.height = int32_t(r.u32());
    block.window.fullScreen = r.u8();
    block.window.aspect43 = r.u8();
    block.window.muted = r.u8();
    // One byte holds the count, so at most 255 entries are made before the queue limit is checked
    // below.
    block.keys.resize(r.u8());
    for (KeyText& k : block.keys) k = r.text();
    // The reads above may have run out and left zeros or empty texts, so nothing in the block
    // counts until this test passes. Bytes left over are refused too.
    if (!r.ok() || !r.done() || !textsValid(v)) return std::nullopt;
    if (block.keys.size() > keyQueueCapacity) return std::nullopt;
    for (const KeyText& k : block.keys) {
        bool character = k.size() == 1 && k[0] != '\0';
        if (!character && !isExtendedKey(k)) return std::nullopt;
    }
    // Rows and columns count from 1, so a stored 0 is refused as well as a value past the screen.
    if (block.cursorRow < 1 || block.cursorRow > textRows || block.cursorColumn < 1 ||
        block.cursorColumn > textColumns)
        return std::nullopt;
    // A switch is 0 or 1: anything else is a damaged block, not a switch that is on.
    if (block.window.fullScreen > 1 || block.window.aspect43 > 1 || block.window.muted > 1) return std::nullopt;
    // Only the size is limited: zero passes, and so does a negative x or y.
    if (block.window.width < 0 || block.window.height < 0 || block.window.width > 100000 ||
        block.window.height > 100000)
        return std::nullopt;
    // startMachine copies these values into the running program without checking them again, so a
    // new field needs its range test above.
    return block;
}

}  // namespace rt
