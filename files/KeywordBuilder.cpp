/*
 * Builds keyword lists by pairing every product phrase with every marker. CombineKeywords sizes
 * its string exactly, then gathers the blocks that CombineKeywordsInBlocks produces, so both give
 * the same bytes.
 */
#include "files/KeywordBuilder.h"

#include "platform/StringList.h"

namespace tavrisk {

std::vector<std::string> TextLines(std::string_view text) {
    // The loader's line rules are exactly those of a text area.
    StringList lines;
    lines.LoadFromText(text);
    return lines.Items();
}

void CombineKeywordsInBlocks(const std::vector<std::string>& products, const std::vector<std::string>& markers,
                             const std::function<void(std::string_view block)>& sink) {
    constexpr std::size_t kBlockSize = std::size_t{1} << 16;
    std::string block;
    block.reserve(kBlockSize);
    for (const auto& p : products) {
        for (const auto& m : markers) {
            block.append(p);
            block.push_back(' ');
            block.append(m);
            block.append("\r\n");
            // A block is handed over once it reaches 64 KiB, so it may run past that by part of
            // one line.
            if (block.size() >= kBlockSize) {
                sink(block);
                block.clear();
            }
        }
    }
    // The remainder, shorter than a full block.
    if (!block.empty()) {
        sink(block);
    }
}

std::string CombineKeywords(const std::vector<std::string>& products, const std::vector<std::string>& markers) {
    std::size_t markerBytes = 0;
    for (const auto& m : markers) {
        markerBytes += m.size() + 3;  // space, CR, LF
    }
    std::size_t total = 0;
    for (const auto& p : products) {
        // Markers "a" and "bc" give markerBytes 4+5=9, and product "xy" adds 2*2+9=13 bytes, the
        // length of "xy a\r\n" plus "xy bc\r\n".
        total += p.size() * markers.size() + markerBytes;
    }
    std::string text;
    text.reserve(total);
    CombineKeywordsInBlocks(products, markers, [&text](std::string_view block) { text.append(block); });
    return text;
}

}  // namespace tavrisk
