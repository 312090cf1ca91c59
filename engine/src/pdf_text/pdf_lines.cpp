#include "pdf_text/pdf_lines.h"

#ifndef POINTERHOLDER_TRANSITION
#define POINTERHOLDER_TRANSITION 4
#endif

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lib/error.h"
#include "lib/stream_data.h"
#include "pdf_text/content_text.h"
#include "pdf_text/text_lines.h"
#include "pdf_text/to_unicode.h"

namespace bw {

namespace {

// ToUnicode maps already read in this call, by stream object (fonts are shared between pages).
using MapCache = std::map<QPDFObjGen, std::shared_ptr<const ToUnicodeMap>>;

std::shared_ptr<const ToUnicodeMap> read_to_unicode(QPDFObjectHandle font, MapCache &cache) {
    QPDFObjectHandle stream = font.getKey("/ToUnicode");
    if (!stream.isStream()) return nullptr;
    QPDFObjGen og = stream.getObjGen();
    if (auto it = cache.find(og); it != cache.end()) return it->second;
    std::shared_ptr<const ToUnicodeMap> map;
    try {
        const std::string data = decoded_stream(stream, qpdf_dl_generalized, kMaxToUnicodeBytes, "ToUnicode map");
        auto parsed = std::make_shared<ToUnicodeMap>(ToUnicodeMap::parse(data));
        if (!parsed->empty()) map = std::move(parsed);
    } catch (const std::exception &) {
        // An unreadable map: the font is used without one.
    }
    cache.emplace(og, map);
    return map;
}

FontTable font_table(QPDFPageObjectHelper &page, MapCache &cache) {
    FontTable table;
    try {
        QPDFObjectHandle resources = page.getAttribute("/Resources", false);
        if (!resources.isDictionary()) return table;
        QPDFObjectHandle fonts = resources.getKey("/Font");
        if (!fonts.isDictionary()) return table;
        for (const std::string &name : fonts.getKeys()) {
            try {
                QPDFObjectHandle font = fonts.getKey(name);
                if (!font.isDictionary()) continue;
                table.emplace(name, read_to_unicode(font, cache));
            } catch (const std::exception &) {
                // A font that cannot be loaded is left out.
            }
        }
    } catch (const std::exception &) {
        table.clear();
    }
    return table;
}

// What one call may take on: far beyond the longest real questionnaire export, and reached in
// seconds by a hostile file instead of minutes and gigabytes.
constexpr size_t kMaxOperands = 4096;  // operands waiting for one operator
constexpr std::chrono::seconds kTimeLimit{20};

class Collector : public QPDFObjectHandle::ParserCallbacks {
public:
    Collector(TextInterpreter &interp, std::chrono::steady_clock::time_point until) : interp_(interp), until_(until) {}

    void handleObject(QPDFObjectHandle obj) override {
        if ((++seen_ & 0xFFF) == 0 && std::chrono::steady_clock::now() > until_)
            throw LimitError("pdf-lines: the PDF's text takes longer than " + std::to_string(kTimeLimit.count()) + " s to read");
        if (obj.isOperator()) {
            interp_.apply(obj.getOperatorValue(), operands_);
            operands_.clear();
        } else if (operands_.size() < kMaxOperands) {
            operands_.push_back(obj);
        }
    }
    void handleEOF() override {}

private:
    TextInterpreter &interp_;
    std::chrono::steady_clock::time_point until_;
    std::vector<QPDFObjectHandle> operands_;
    uint64_t seen_ = 0;
};

// The page's content streams, each decoded within its limit, as one stream to parse.
QPDFObjectHandle bounded_contents(QPDF &pdf, QPDFPageObjectHelper &page) {
    std::string all;
    for (QPDFObjectHandle stream : page.getPageContents()) {
        if (!stream.isStream()) continue;
        all += decoded_stream(stream, qpdf_dl_generalized, kMaxContentBytes - std::min(all.size(), kMaxContentBytes),
                              "page content");
        all += '\n';
    }
    return QPDFObjectHandle::newStream(&pdf, all);
}

std::vector<TextPiece> page_pieces(QPDF &pdf, QPDFPageObjectHelper &page, const FontTable &fonts, TextBudget &budget,
                                   std::chrono::steady_clock::time_point until) {
    try {
        if (!page.getObjectHandle().hasKey("/Contents")) return {};
        TextInterpreter interp(fonts, budget);
        Collector collector(interp, until);
        QPDFObjectHandle::parseContentStream(bounded_contents(pdf, page), &collector);
        return interp.take_pieces();
    } catch (const LimitError &) {
        throw;  // a limit reached: the whole call fails with the reason
    } catch (const std::exception &) {
        return {};  // content that cannot be decoded into operators yields nothing
    }
}

}  // namespace

std::vector<std::string> pdf_lines(const std::string &pdf_path) {
    std::vector<std::string> lines;
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processFile(pdf_path.c_str(), "");
        QPDFPageDocumentHelper doc(pdf);
        std::vector<QPDFPageObjectHelper> pages = doc.getAllPages();
        MapCache cache;
        TextBudget budget;
        const auto until = std::chrono::steady_clock::now() + kTimeLimit;
        for (QPDFPageObjectHelper &page : pages) {
            FontTable fonts = font_table(page, cache);
            append_lines(page_pieces(pdf, page, fonts, budget, until), lines);
        }
    } catch (const Error &) {
        throw;
    } catch (const std::exception &e) {
        throw Error(e.what());
    }
    return lines;
}

}  // namespace bw
