// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "payload/payload_layout.h"

#include <limits>

#include "payload/pe_image.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"

namespace stowix {

namespace payload {

// Reads and builds the data that ties two blobs to a program image. ReadLayout starts from the
// logical end, takes the image length from the trailer there, jumps to the texts behind the image
// and walks them forward to where the blobs begin. LocateBlobs then turns texts 9 and 10 into
// ranges, so it relies on a layout that was read without a problem. ForImageLength and EncodeTexts
// produce the same encoding for a writer.
ConfigTexts DefaultTexts() {
    ConfigTexts t;
    t[1] = "Can&cel";
    t[2] = "PreSetup will prepare the temporary files needed for installation.";
    t[3] = "Setup needs to run on Win-32. Installation may fail!";
    t[4] = "Starting Setup.";
    t[5] = "Error decompressing temporary files. C:\\temp full or some files write protected.";
    t[6] = "One moment please...";
    t[7] = "Error during launching oxa_s??.exe! Error-Code:_";
    t[8] = "PreSetup";
    t[9] = "0";
    t[10] = "0";
    return t;
}

Trailer Trailer::ForImageLength(int64_t n) {
    Trailer t;
    // For n = 123456, tens is 12345, stored as B0 = 57 and B1 = 48, with B2 = 6; ImageLength gives
    // (57 + 256 * 48) * 10 + 6 = 123456 again.
    const auto tens = static_cast<uint32_t>(n / 10);
    t.B0 = static_cast<uint8_t>(tens & 0xFF);
    t.B1 = static_cast<uint8_t>((tens >> 8) & 0xFF);
    t.B2 = static_cast<uint8_t>(n % 10);
    t.Check = kCheckByte;
    return t;
}

std::string SignatureText(const Signature& s) {
    return "present (offset " + std::to_string(s.Start) + ", size " + std::to_string(s.Size) + "), not verified here";
}

int64_t LogicalEnd(TStream& file, int64_t fileLength, Signature* found) {
    if (found) *found = {};
    try {
        const PeFields pe = ReadPeFields(file);
        if (!pe.HasSecurityEntry() || pe.SecuritySize == 0) return fileLength;
        const int64_t start = pe.SecurityStart;
        // The table must end exactly at the file's end and leave room for a trailer in front of
        // it, or the whole length counts as the end.
        if (start + pe.SecuritySize != fileLength || start < kTrailerSize) return fileLength;
        uint8_t t[kTrailerSize];
        file.SetPosition(start - kTrailerSize);
        file.ReadBuffer(t, kTrailerSize);
        // Only the image length is weighed here; the check byte is left to ReadLayout.
        if (start < Trailer{t[0], t[1], t[2], t[3]}.ImageLength()) return fileLength;
        if (found) *found = {start, pe.SecuritySize};
        return start;
    } catch (const Exception&) {
        // A failed read counts as no signature; found was cleared on entry and is filled only just
        // before the successful return.
        return fileLength;
    }
}

Layout ReadLayout(TStream& file) {
    Layout l;
    try {
        l.FileLength = file.Size();
        l.End = LogicalEnd(file, l.FileLength, &l.Signed);
        if (l.End < kTrailerSize) {
            l.Problem = LayoutProblem::TooShort;
            return l;
        }
        uint8_t tail[kTrailerSize];
        file.SetPosition(l.End - kTrailerSize);
        file.ReadBuffer(tail, kTrailerSize);
        l.Tail = {tail[0], tail[1], tail[2], tail[3]};
        if (l.Tail.Check != kCheckByte) {
            l.Problem = LayoutProblem::BadCheckByte;
            return l;
        }
        // An image length of 1000 puts the skipped byte at offset 1000 and the first length byte
        // at 1001.
        l.TextsStart = int64_t{l.Tail.ImageLength()} + 1;
        // The texts lie in front of the trailer; a file that ends inside them
        // has a trailer that does not belong to it.
        const int64_t textsEnd = l.End;
        int64_t pos = l.TextsStart;
        for (int k = 1; k <= kTextCount; ++k) {
            if (pos + 1 > textsEnd) {
                l.Problem = LayoutProblem::TextsCutShort;
                return l;
            }
            uint8_t len = 0;
            file.SetPosition(pos);
            file.ReadBuffer(&len, 1);
            // Checked before the text is read, since len comes from the file and may claim up to
            // 255 bytes.
            if (pos + 1 + len > textsEnd) {
                l.Problem = LayoutProblem::TextsCutShort;
                return l;
            }
            std::string text(len, '\0');
            if (len > 0) file.ReadBuffer(text.data(), len);
            l.Texts[static_cast<std::size_t>(k)] = ShortString(text);
            // A text of 5 bytes whose length byte is at 1001 puts the next length byte at 1007; an
            // empty one moves on by 1.
            pos += 1 + len;
        }
        l.BlobStart = pos;
    } catch (const Exception&) {
        // Fields filled before the failure keep their values, so a caller must look at Problem
        // first.
        l.Problem = LayoutProblem::Unreadable;
    }
    return l;
}

const char* TextName(int k) {
    static constexpr const char* kNames[kTextCount + 1] = {
        "",        "cancel",       "message", "no-win32",   "starting",  "expand-error",
        "running", "launch-error", "title",   "blob1-size", "blob2-size"};
    return k >= 1 && k <= kTextCount ? kNames[k] : "";
}

const char* ProblemText(LayoutProblem p) {
    switch (p) {
    case LayoutProblem::None: return "no problem";
    case LayoutProblem::Unreadable: return "the file cannot be read";
    case LayoutProblem::TooShort: return "the file is too short to hold a trailer";
    case LayoutProblem::BadCheckByte: return "the last byte is not the trailer's check byte 222: no payload is attached";
    case LayoutProblem::TextsCutShort:
        return "the file ends inside the ten configuration texts: the trailer's image length is wrong";
    }
    return "unknown problem";
}

std::optional<int32_t> ParseDecimal(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Refuses an empty text, blanks alone and a bare sign.
    if (i == text.size()) return std::nullopt;
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        v = v * 10 + (text[i] - '0');
        // Tested after each digit, so v cannot overflow 64 bits however long the text is. One more
        // than the int32_t maximum passes here because -2147483648 is valid; the range check below
        // refuses 2147483648 without the minus.
        if (v > int64_t{std::numeric_limits<int32_t>::max()} + 1) return std::nullopt;
    }
    if (negative) v = -v;
    if (v > std::numeric_limits<int32_t>::max() || v < std::numeric_limits<int32_t>::min()) return std::nullopt;
    return static_cast<int32_t>(v);
}

Blobs LocateBlobs(const Layout& l) {
    Blobs b;
    b.TrailerAt = l.End - kTrailerSize;
    b.ArchiveStart = l.BlobStart;
    const std::optional<int32_t> size1 = ParseDecimal(l.Texts[9].view());
    const std::optional<int32_t> size2 = ParseDecimal(l.Texts[10].view());
    if (!size1 || *size1 < 0) {
        b.Problem = "text 9 (the archive's size) is not a size";
        return b;
    }
    if (!size2 || *size2 < 0) {
        b.Problem = "text 10 (the data file's size) is not a size";
        return b;
    }
    b.ArchiveSize = *size1;
    b.DataSize = *size2;
    // Sums are 64-bit, so two large sizes cannot wrap. With ArchiveStart 1200 and sizes 500 and
    // 300, the data starts at 1700 and ends at 2000.
    b.DataStart = b.ArchiveStart + b.ArchiveSize;
    b.End = b.DataStart + b.DataSize;
    // Ending exactly at the trailer is fine and makes Spare() 0.
    if (b.End > b.TrailerAt)
        b.Problem = "the blobs end at " + std::to_string(b.End) + ", past the trailer at " +
                    std::to_string(b.TrailerAt) + ": the file is cut short or the sizes are wrong";
    return b;
}

std::string EncodeTexts(const ConfigTexts& texts) {
    // The skipped byte is written as zero; ten empty texts thus give 11 bytes.
    std::string out(1, '\0');
    for (int k = 1; k <= kTextCount; ++k) {
        const ShortString& t = texts[static_cast<std::size_t>(k)];
        out += static_cast<char>(static_cast<uint8_t>(t.size()));
        out += t.str();
    }
    return out;
}

}  // namespace payload

}  // namespace stowix
