#include "platform/TextCodec.h"

#include "platform/GbkBytes.h"

#include <cerrno>
#include <iconv.h>

#include <stdexcept>

namespace tavrisk {

namespace {

// One converter per direction and thread, opened on first use.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {
            throw std::runtime_error("iconv cannot convert between GBK and UTF-8");
        }
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts in, replacing each input character that fails with the byte
    // that stand(p, n) gives for it; skip(p, n) tells how many input bytes
    // that character occupies.
    template <typename Skip, typename Stand>
    std::string Convert(std::string_view in, Skip skip, Stand stand) {
        std::string out;
        out.reserve(in.size() * 3 / 2 + 8);
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.data());
        std::size_t srcLeft = in.size();
        char buffer[4096];
        while (srcLeft > 0) {
            char* dst = buffer;
            std::size_t dstLeft = sizeof buffer;
            const std::size_t rc = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            out.append(buffer, static_cast<std::size_t>(dst - buffer));
            if (rc == static_cast<std::size_t>(-1)) {
                if (errno == E2BIG) {
                    continue;
                }
                // EILSEQ or EINVAL: one character that cannot be converted.
                const auto* failed = reinterpret_cast<const unsigned char*>(src);
                const std::size_t n = skip(failed, srcLeft);
                out.push_back(stand(failed, n));
                src += n;
                srcLeft -= n;
                iconv(cd_, nullptr, nullptr, nullptr, nullptr);
            }
        }
        return out;
    }

private:
    iconv_t cd_;
};

std::size_t Utf8Length(const unsigned char* p, std::size_t left) {
    std::size_t n = 1;
    if (p[0] >= 0xF0) {
        n = 4;
    } else if (p[0] >= 0xE0) {
        n = 3;
    } else if (p[0] >= 0xC0) {
        n = 2;
    }
    // Stop early at a byte that cannot continue the sequence.
    std::size_t i = 1;
    while (i < n && i < left && (p[i] & 0xC0) == 0x80) {
        ++i;
    }
    return i;
}

std::size_t GbkLength(const unsigned char* p, std::size_t left) {
    // A lead byte takes its trail byte along only when that byte can trail,
    // so a broken pair never swallows the line feed after it.
    const bool pair = IsGbkLeadByte(p[0]) && left >= 2 && IsGbkTrailByte(p[1]);
    return pair ? 2 : 1;
}

char QuestionMark(const unsigned char* /*p*/, std::size_t /*n*/) {
    return '?';
}

// A NO-BREAK SPACE (U+00A0, UTF-8 C2 A0), which GBK lacks, is a blank to the
// reader: it becomes a space rather than a sign the text does not hold.
char Utf8Stand(const unsigned char* p, std::size_t n) {
    return n == 2 && p[0] == 0xC2 && p[1] == 0xA0 ? ' ' : '?';
}

}  // namespace

std::string ToGbk(std::string_view utf8) {
    thread_local Converter converter("CP936", "UTF-8");
    return converter.Convert(utf8, Utf8Length, Utf8Stand);
}

std::string FromGbk(std::string_view gbk) {
    thread_local Converter converter("UTF-8", "CP936");
    return converter.Convert(gbk, GbkLength, QuestionMark);
}

std::size_t DecodeUtf8At(std::string_view text, std::size_t i, char32_t& u) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 1;
    char32_t least = 0;
    if (lead < 0x80) {
        u = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        u = lead & 0x1FU;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        u = lead & 0x0FU;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        u = lead & 0x07U;
        least = 0x10000;
    } else {
        return 0;
    }
    if (i + length > text.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0U) != 0x80U) {
            return 0;
        }
        u = (u << 6U) | (next & 0x3FU);
    }
    if (u < least || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) {
        return 0;
    }
    return length;
}

}  // namespace tavrisk
