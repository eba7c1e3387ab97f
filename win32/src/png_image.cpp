// The PNG images an icon may hold (Windows Vista and later store the 256-pixel
// image of an .ico so): 8-bit RGBA or RGB, not interlaced, which is what icon
// tools write. The zlib stream is inflated here (RFC 1950/1951) rather than
// with a library, so the program does not load one for a single picture.
#include "png_image.h"

#include <cstring>

namespace win32 {
namespace {

// Needs four readable bytes at p, which callers check first. It works byte by byte, so p needs no
// alignment, and the casts keep a top byte of 0x80 or more out of a signed int's sign bit. 00 00
// 01 00 reads as 256.
uint32_t ReadBig32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// ---- Inflate -------------------------------------------------------------------

class BitReader {
public:
    // Keeps a pointer into the caller's bytes, which must outlive the reader.
    BitReader(const unsigned char* data, size_t size) : data_(data), size_(size) {}
    // False once the input is exhausted; the bits read then are zero.
    bool Ok() const { return ok_; }
    // The first bit read is the lowest of the value: 1, 1, 0 gives 3. Huffman codes run the other
    // way, so Decode takes single bits instead. A count of 0 reads nothing and gives 0.
    unsigned Bits(int count) {
        unsigned value = 0;
        for (int i = 0; i < count; ++i) value |= Bit() << i;
        return value;
    }
    unsigned Bit() {
        // A byte is fetched only when a bit of it is wanted, so at_ always names the first byte
        // not yet begun. AlignToByte relies on this: dropping the rest of current_ is enough.
        if (bit_ == 8) {
            if (at_ >= size_) {
                ok_ = false;
                return 0;
            }
            current_ = data_[at_++];
            bit_ = 0;
        }
        return (current_ >> bit_++) & 1;
    }
    // Stored blocks start at a byte boundary.
    void AlignToByte() { bit_ = 8; }
    // Copies whole bytes from at_, past any bits left in current_, so AlignToByte has to come
    // first. It appends all of count or nothing.
    bool Bytes(size_t count, std::vector<unsigned char>& out) {
        // at_ never passes size_, so the subtraction cannot wrap, as at_ + count might.
        if (size_ - at_ < count) return ok_ = false;
        out.insert(out.end(), data_ + at_, data_ + at_ + count);
        at_ += count;
        return true;
    }

private:
    const unsigned char* data_;
    size_t size_;
    size_t at_ = 0;
    unsigned current_ = 0;
    // 8 means current_ is used up, so the first Bit() loads a byte.
    int bit_ = 8;
    // Never set back to true, so a caller may read several fields and test once.
    bool ok_ = true;
};

// A canonical Huffman code: how many codes of each length, and the symbols
// in code order.
struct Huffman {
    unsigned short Count[16] = {};
    // Ordered by code length, then by symbol value. 320 leaves room for the largest sets built
    // here, 288 fixed and 286 dynamic literal codes.
    unsigned short Symbol[320] = {};

    // False for an over-subscribed set of lengths.
    bool Build(const unsigned char* lengths, int symbols) {
        std::memset(Count, 0, sizeof Count);
        for (int s = 0; s < symbols; ++s) ++Count[lengths[s]];
        // Length 0 marks an unused symbol, which must take up no code space.
        Count[0] = 0;
        // left is the number of codes still free at this length; each extra bit doubles it. Three
        // codes of length 1 give 2 - 3 = -1 and are refused. A remainder above zero is accepted:
        // such a set merely has bit patterns that Decode answers with -1.
        int left = 1;
        for (int length = 1; length < 16; ++length) {
            left = left * 2 - Count[length];
            if (left < 0) return false;
        }
        // offset[n] is where the symbols of length n start in Symbol. Lengths {2, 1, 2} for
        // symbols 0, 1, 2 give offsets 0 and 1 for lengths 1 and 2, and Symbol = {1, 0, 2}.
        unsigned short offset[16] = {};
        for (int length = 1; length < 15; ++length)
            offset[length + 1] = offset[length] + Count[length];
        for (int s = 0; s < symbols; ++s)
            if (lengths[s] != 0) Symbol[offset[lengths[s]]++] = static_cast<unsigned short>(s);
        return true;
    }

    // The next symbol, or -1 for a code that is not in the set.
    int Decode(BitReader& in) const {
        // first is the lowest code of the current length and index the place of its symbol. With
        // Symbol = {1, 0, 2} from lengths {2, 1, 2}, bits 1, 0 go: code 1 is not below count 1, so
        // index becomes 1, first 2 and code 2; the next bit leaves code 2, and 2 - 2 = 0 picks
        // Symbol[1], which is 0.
        int code = 0, first = 0, index = 0;
        for (int length = 1; length < 16; ++length) {
            code |= static_cast<int>(in.Bit());
            const int count = Count[length];
            if (code - first < count) return Symbol[index + code - first];
            index += count;
            first = (first + count) << 1;
            code <<= 1;
        }
        return -1;
    }
};

// Indexed by symbol - 257; the extra bits are added to the base. Symbol 265 has index 8, base 11
// and one extra bit, so it means a length of 11 or 12.
constexpr unsigned short kLengthBase[29] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                            15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                            67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr unsigned char kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                            2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Indexed by the distance symbol itself: symbol 4 has base 5 and one extra bit, so 5 or 6 bytes
// back.
constexpr unsigned short kDistanceBase[30] = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr unsigned char kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                              6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Decodes symbols until the end-of-block code. out holds the output of earlier blocks too, and
// distances may reach back into it. On false, out keeps what was written so far.
bool InflateBlock(BitReader& in, const Huffman& lengths, const Huffman& distances,
                  std::vector<unsigned char>& out, size_t limit) {
    for (;;) {
        const int symbol = lengths.Decode(in);
        if (symbol < 0 || !in.Ok()) return false;
        if (symbol < 256) {
            if (out.size() >= limit) return false;
            out.push_back(static_cast<unsigned char>(symbol));
            continue;
        }
        if (symbol == 256) return true;
        const int l = symbol - 257;
        // The fixed code also has symbols 286 and 287, which stand for no length and would index
        // past the tables.
        if (l >= 29) return false;
        const size_t length = kLengthBase[l] + in.Bits(kLengthExtra[l]);
        const int d = distances.Decode(in);
        if (d < 0 || d >= 30) return false;
        const size_t distance = kDistanceBase[d] + in.Bits(kDistanceExtra[d]);
        // Tested before copying, so from cannot wrap and out never grows past limit. Ok() here
        // covers the distance code and both sets of extra bits.
        if (!in.Ok() || distance > out.size() || out.size() + length > limit) return false;
        const size_t from = out.size() - distance;
        // One byte at a time, because the source may overlap what is being written: distance 1 and
        // length 5 repeat the last byte five times.
        for (size_t i = 0; i < length; ++i) out.push_back(out[from + i]);
    }
}

bool DynamicCodes(BitReader& in, Huffman& lengths, Huffman& distances) {
    const int literalCount = static_cast<int>(in.Bits(5)) + 257;
    const int distanceCount = static_cast<int>(in.Bits(5)) + 1;
    const int codeCount = static_cast<int>(in.Bits(4)) + 4;
    if (literalCount > 286 || distanceCount > 30) return false;
    // Code lengths arrive in this order, so that the seldom used ones at the end can be left out;
    // those stay 0.
    static const unsigned char order[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                            11, 4,  12, 3, 13, 2, 14, 1, 15};
    unsigned char codeLengths[19] = {};
    for (int i = 0; i < codeCount; ++i)
        codeLengths[order[i]] = static_cast<unsigned char>(in.Bits(3));
    Huffman codes;
    if (!codes.Build(codeLengths, 19)) return false;
    // Literal and distance lengths form one run, since a repeat may begin in the first set and end
    // in the second.
    unsigned char all[286 + 30] = {};
    int at = 0;
    while (at < literalCount + distanceCount) {
        const int symbol = codes.Decode(in);
        if (symbol < 0 || !in.Ok()) return false;
        if (symbol < 16) {
            all[at++] = static_cast<unsigned char>(symbol);
            continue;
        }
        unsigned char value = 0;
        int repeat = 0;
        if (symbol == 16) {
            if (at == 0) return false;
            value = all[at - 1];
            repeat = 3 + static_cast<int>(in.Bits(2));
        } else if (symbol == 17) {
            repeat = 3 + static_cast<int>(in.Bits(3));
        } else {
            repeat = 11 + static_cast<int>(in.Bits(7));
        }
        // Keeps the fill below inside all, which has room for exactly the largest counts accepted
        // above.
        if (at + repeat > literalCount + distanceCount) return false;
        while (repeat-- > 0) all[at++] = value;
    }
    if (all[256] == 0) return false;  // no end-of-block code
    return lengths.Build(all, literalCount) && distances.Build(all + literalCount, distanceCount);
}

// A zlib stream's data, at most `limit` bytes of it.
bool Inflate(const std::vector<unsigned char>& zlib, size_t limit,
             std::vector<unsigned char>& out) {
    // The method must be deflate, the two bytes as one big-endian number a multiple of 31, and no
    // preset dictionary asked for. 78 9C passes: 0x789C is 30876, or 31 * 996.
    if (zlib.size() < 2 || (zlib[0] & 0x0F) != 8 || ((zlib[0] << 8) | zlib[1]) % 31 != 0 ||
        (zlib[1] & 0x20) != 0)
        return false;
    BitReader in(zlib.data() + 2, zlib.size() - 2);
    for (;;) {
        const unsigned last = in.Bit();
        const unsigned type = in.Bits(2);
        if (!in.Ok()) return false;
        if (type == 0) {
            in.AlignToByte();
            std::vector<unsigned char> header;
            if (!in.Bytes(4, header)) return false;
            const unsigned length = header[0] | header[1] << 8;
            const unsigned check = header[2] | header[3] << 8;
            // The length is followed by its complement, so a length of 5 needs a check of 0xFFFA.
            if ((length ^ 0xFFFF) != check || out.size() + length > limit) return false;
            if (!in.Bytes(length, out)) return false;
        } else if (type == 1) {
            unsigned char lengths[288 + 30];
            for (int s = 0; s < 288; ++s) lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
            for (int s = 0; s < 30; ++s) lengths[288 + s] = 5;
            Huffman literal, distance;
            // These lengths cannot be over-subscribed, so the results need no test: 24 codes of 7
            // bits, 152 of 8 and 112 of 9 fill the code space exactly.
            literal.Build(lengths, 288);
            distance.Build(lengths + 288, 30);
            if (!InflateBlock(in, literal, distance, out, limit)) return false;
        } else if (type == 2) {
            Huffman literal, distance;
            if (!DynamicCodes(in, literal, distance)) return false;
            if (!InflateBlock(in, literal, distance, out, limit)) return false;
        } else {
            return false;
        }
        if (last) return true;
    }
}

// ---- PNG ---------------------------------------------------------------------------

int Paeth(int a, int b, int c) {
    // Picks whichever of left, above and upper left is nearest to a + b - c. For 10, 20, 12 that
    // is 18, with distances 8, 2 and 6, so 20. Ties must go to a, then b, or the row decodes
    // wrongly.
    const int p = a + b - c;
    const int pa = p > a ? p - a : a - p, pb = p > b ? p - b : b - p, pc = p > c ? p - c : c - p;
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

}  // namespace

bool IsPng(const void* data, size_t size) {
    return size >= 8 && std::memcmp(data, kSignature, 8) == 0;
}

bool PngSize(const void* data, size_t size, int& width, int& height) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    // The signature, the first chunk's length and type, and the 13 bytes of IHDR. DecodePng reads
    // bytes 24 to 28 on the strength of this test.
    if (!IsPng(data, size) || size < 8 + 8 + 13 || std::memcmp(bytes + 12, "IHDR", 4) != 0)
        return false;
    const uint32_t w = ReadBig32(bytes + 16), h = ReadBig32(bytes + 20);
    // The side limit also keeps DecodePng's sizes small: at most (1024 * 4 + 1) * 1024 bytes,
    // about 4 MiB.
    if (w == 0 || h == 0 || w > kMaxPngSide || h > kMaxPngSide) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// width and height are set as soon as the header passes, even if decoding then fails; pixels is
// touched only once everything has succeeded.
bool DecodePng(const void* data, size_t size, int& width, int& height,
               std::vector<uint32_t>& pixels) {
    if (!PngSize(data, size, width, height)) return false;
    const auto* bytes = static_cast<const unsigned char*>(data);
    const unsigned depth = bytes[24], colour = bytes[25];
    const unsigned compression = bytes[26], filter = bytes[27], interlace = bytes[28];
    if (depth != 8 || (colour != 6 && colour != 2) || compression != 0 || filter != 0 ||
        interlace != 0)
        return false;
    const size_t channels = colour == 6 ? 4 : 3;
    std::vector<unsigned char> zlib;
    // A chunk is a length, a type, the data and a checksum, 12 bytes besides the data. The IDAT
    // chunks are joined first because the zlib stream may be cut between them anywhere.
    for (size_t at = 8; at + 12 <= size;) {
        const uint32_t length = ReadBig32(bytes + at);
        if (length > size - at - 12) return false;
        const unsigned char* type = bytes + at + 4;
        if (std::memcmp(type, "IDAT", 4) == 0) zlib.insert(zlib.end(), type + 4, type + 4 + length);
        if (std::memcmp(type, "IEND", 4) == 0) break;
        at += 12 + length;
    }
    const size_t stride = size_t(width) * channels;
    // Each row is preceded by one byte naming its filter. Inflate may not exceed this size and
    // must reach it, so the row loops below need no bounds tests.
    const size_t expected = (stride + 1) * size_t(height);
    std::vector<unsigned char> raw;
    raw.reserve(expected);
    if (!Inflate(zlib, expected, raw) || raw.size() != expected) return false;

    // Undo each row's filter, in place, against the row above.
    for (int y = 0; y < height; ++y) {
        unsigned char* row = raw.data() + size_t(y) * (stride + 1);
        // The previous row without its filter byte. Going top to bottom, it is already restored,
        // as the filters require.
        const unsigned char* above = y > 0 ? row - (stride + 1) + 1 : nullptr;
        const unsigned type = row[0];
        unsigned char* line = row + 1;
        for (size_t i = 0; i < stride; ++i) {
            // The same channel of the pixel to the left, already restored in this pass; outside
            // the picture the neighbours count as 0.
            const int a = i >= channels ? line[i - channels] : 0;
            const int b = above != nullptr ? above[i] : 0;
            const int c = above != nullptr && i >= channels ? above[i - channels] : 0;
            int predicted = 0;
            switch (type) {
                case 0:
                    break;
                case 1:
                    predicted = a;
                    break;
                case 2:
                    predicted = b;
                    break;
                case 3:
                    // Added as int, so 255 and 255 average to 255 rather than losing the carry.
                    predicted = (a + b) / 2;
                    break;
                case 4:
                    predicted = Paeth(a, b, c);
                    break;
                default:
                    return false;
            }
            // The sum wraps modulo 256, as the format intends: 200 + 100 gives 44.
            line[i] = static_cast<unsigned char>(line[i] + predicted);
        }
    }
    pixels.resize(size_t(width) * height);
    for (int y = 0; y < height; ++y) {
        const unsigned char* line = raw.data() + size_t(y) * (stride + 1) + 1;
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = line + size_t(x) * channels;
            // RGB pictures come out opaque: 11 22 33 becomes 0xFF112233.
            const uint32_t alpha = channels == 4 ? p[3] : 0xFF;
            pixels[size_t(y) * width + x] =
                alpha << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        }
    }
    return true;
}

}  // namespace win32
