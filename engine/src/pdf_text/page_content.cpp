/*
 * Opens a PDF with qpdf and turns each page's content into text pieces and, on request, painted
 * shapes. For each page it builds a font table (ToUnicode maps shared through a cache, plus a bold
 * flag) and the ExtGState line widths, then joins the content streams. It parses them with a
 * Collector that hands each operator and its operands first to the GraphicsStack, then to the
 * TextInterpreter and the ShapeCollector, both of which read that stack. The map cache, the text
 * budget and the deadline are shared by all pages of one read_pages call, so the limits cover the
 * whole file.
 */
#include "pdf_text/page_content.h"

#ifndef POINTERHOLDER_TRANSITION
#define POINTERHOLDER_TRANSITION 4
#endif

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <map>
#include <memory>

#include "lib/error.h"
#include "lib/stream_data.h"
#include "pdf_text/content_text.h"
#include "pdf_text/graphics_state.h"
#include "pdf_text/to_unicode.h"

namespace bw {

namespace {

// ToUnicode maps already read in this call, by stream object (fonts are shared between pages).
using MapCache = std::map<QPDFObjGen, std::shared_ptr<const ToUnicodeMap>>;

std::shared_ptr<const ToUnicodeMap> read_to_unicode(QPDFObjectHandle font, MapCache &cache) {
    QPDFObjectHandle stream = font.getKey("/ToUnicode");
    if (!stream.isStream()) return nullptr;
    QPDFObjGen og = stream.getObjGen();
    // Fonts that share one ToUnicode stream share one parsed map.
    if (auto it = cache.find(og); it != cache.end()) return it->second;
    std::shared_ptr<const ToUnicodeMap> map;
    try {
        const std::string data = decoded_stream(stream, qpdf_dl_generalized, kMaxToUnicodeBytes, "ToUnicode map");
        auto parsed = std::make_shared<ToUnicodeMap>(ToUnicodeMap::parse(data));
        // An empty map is treated the same as no map.
        if (!parsed->empty()) map = std::move(parsed);
    } catch (const std::exception &) {
        // An unreadable map: the font is used without one.
    }
    // Failed and empty maps are cached as null too, so a bad stream is decoded only once per call.
    cache.emplace(og, map);
    return map;
}

bool names_bold(std::string name) {
    // Names are lowered and searched for the words anywhere, so /DejaVuSans-Bold matches "bold",
    // and any name holding "demi" or "black" inside it matches too.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char *word : {"bold", "black", "heavy", "demi"})
        if (name.find(word) != std::string::npos) return true;
    return false;
}

// A font is bold when its name says so (DejaVuSans-Bold, NotoSansCJKsc-Black) or its descriptor
// gives a weight of 600 or more or forces bold glyphs. Composite fonts describe their face in
// their descendant.
bool is_bold(QPDFObjectHandle font) {
    QPDFObjectHandle base = font.getKey("/BaseFont");
    if (base.isName() && names_bold(base.getName())) return true;
    QPDFObjectHandle face = font;
    QPDFObjectHandle descendants = font.getKey("/DescendantFonts");
    if (descendants.isArray() && descendants.getArrayNItems() > 0 && descendants.getArrayItem(0).isDictionary())
        face = descendants.getArrayItem(0);
    QPDFObjectHandle descriptor = face.getKey("/FontDescriptor");
    if (!descriptor.isDictionary()) return false;
    QPDFObjectHandle weight = descriptor.getKey("/FontWeight");
    if (weight.isNumber() && weight.getNumericValue() >= 600) return true;
    QPDFObjectHandle flags = descriptor.getKey("/Flags");
    // Bit 19 of /Flags (value 1 << 18) is ForceBold.
    constexpr long long kForceBold = 1 << 18;
    return flags.isInteger() && (flags.getIntValue() & kForceBold) != 0;
}

FontTable font_table(QPDFObjectHandle resources, MapCache &cache) {
    FontTable table;
    try {
        if (!resources.isDictionary()) return table;
        QPDFObjectHandle fonts = resources.getKey("/Font");
        if (!fonts.isDictionary()) return table;
        for (const std::string &name : fonts.getKeys()) {
            // Each font is tried alone so one broken font leaves the rest usable; a failure
            // outside this loop drops the whole table.
            try {
                QPDFObjectHandle font = fonts.getKey(name);
                if (!font.isDictionary()) continue;
                FontInfo info;
                info.to_unicode = read_to_unicode(font, cache);
                try {
                    info.bold = is_bold(font);
                } catch (const std::exception &) {
                    // A descriptor that cannot be read: the font counts as regular.
                }
                table.emplace(name, std::move(info));
            } catch (const std::exception &) {
                // A font that cannot be loaded is left out.
            }
        }
    } catch (const std::exception &) {
        table.clear();
    }
    return table;
}

LineWidths line_widths(QPDFObjectHandle resources) {
    LineWidths widths;
    try {
        if (!resources.isDictionary()) return widths;
        QPDFObjectHandle states = resources.getKey("/ExtGState");
        if (!states.isDictionary()) return widths;
        for (const std::string &name : states.getKeys()) {
            QPDFObjectHandle state = states.getKey(name);
            if (!state.isDictionary()) continue;
            QPDFObjectHandle lw = state.getKey("/LW");
            // Only states that set /LW are recorded; a gs naming any other state leaves the width
            // unchanged.
            if (lw.isNumber()) widths.emplace(name, static_cast<float>(lw.getNumericValue()));
        }
    } catch (const std::exception &) {
        // Any failure leaves the page with no named widths at all.
        widths.clear();
    }
    return widths;
}

// What one call may take on: far beyond the longest real questionnaire export, and reached in
// seconds by a hostile file instead of minutes and gigabytes.
constexpr size_t kMaxOperands = 4096;  // operands waiting for one operator
constexpr std::chrono::seconds kTimeLimit{20};

class Collector : public QPDFObjectHandle::ParserCallbacks {
public:
    Collector(GraphicsStack &graphics, TextInterpreter &text, ShapeCollector *shapes,
              std::chrono::steady_clock::time_point until)
        : graphics_(graphics), text_(text), shapes_(shapes), until_(until) {}

    void handleObject(QPDFObjectHandle obj) override {
        // The clock is read only on every 4096th object to keep the check cheap.
        if ((++seen_ & 0xFFF) == 0 && std::chrono::steady_clock::now() > until_)
            throw LimitError("pdf-lines: the PDF's text takes longer than " + std::to_string(kTimeLimit.count()) +
                             " s to read");
        if (obj.isOperator()) {
            const std::string op = obj.getOperatorValue();
            // The graphics stack is updated first, so the text interpreter and shape collector,
            // which read it, see the state this operator leaves.
            graphics_.apply(op, operands_);
            text_.apply(op, operands_);
            if (shapes_) shapes_->apply(op, operands_);
            // Operands belong only to the operator that follows them.
            operands_.clear();
        } else if (operands_.size() < kMaxOperands) {
            operands_.push_back(obj);
        }
    }
    void handleEOF() override {}

private:
    GraphicsStack &graphics_;
    TextInterpreter &text_;
    ShapeCollector *shapes_;
    std::chrono::steady_clock::time_point until_;
    std::vector<QPDFObjectHandle> operands_;
    uint64_t seen_ = 0;
};

// The page's content streams, each decoded within its limit, as one stream to parse.
QPDFObjectHandle bounded_contents(QPDF &pdf, QPDFPageObjectHelper &page) {
    std::string all;
    for (QPDFObjectHandle stream : page.getPageContents()) {
        if (!stream.isStream()) continue;
        // Each stream gets what remains of kMaxContentBytes after the streams before it; the min
        // keeps the subtraction from wrapping once the total passes the limit.
        all += decoded_stream(stream, qpdf_dl_generalized, kMaxContentBytes - std::min(all.size(), kMaxContentBytes),
                              "page content");
        // A newline between streams keeps a token at the end of one stream from merging with the
        // start of the next.
        all += '\n';
    }
    return QPDFObjectHandle::newStream(&pdf, all);
}

PageContent page_content(QPDF &pdf, QPDFPageObjectHelper &page, MapCache &cache, bool with_shapes, TextBudget &budget,
                         std::chrono::steady_clock::time_point until) {
    PageContent content;
    QPDFObjectHandle resources;
    try {
        resources = page.getAttribute("/Resources", false);
    } catch (const std::exception &) {
        // An unreadable /Resources becomes null, which both table builders treat as empty.
        resources = QPDFObjectHandle::newNull();
    }
    const FontTable fonts = font_table(resources, cache);
    const LineWidths widths = with_shapes ? line_widths(resources) : LineWidths{};
    try {
        // A page without /Contents gives empty content with shapes_complete left true.
        if (!page.getObjectHandle().hasKey("/Contents")) return content;
        GraphicsStack graphics(widths);
        TextInterpreter text(fonts, graphics, budget);
        ShapeCollector shapes(graphics);
        // Without shapes, the collector gets no shape collector and the page's shapes stay empty.
        Collector collector(graphics, text, with_shapes ? &shapes : nullptr, until);
        QPDFObjectHandle::parseContentStream(bounded_contents(pdf, page), &collector);
        content.pieces = text.take_pieces();
        content.shapes_complete = !shapes.overflowed();
        content.shapes = shapes.take_shapes();
    } catch (const LimitError &) {
        throw;  // a limit reached: the whole call fails with the reason
    } catch (const std::exception &) {
        // Pieces gathered before the failure are dropped along with everything else.
        return PageContent{};  // content that cannot be decoded into operators yields nothing
    }
    return content;
}

}  // namespace

void read_pages(const std::string &pdf_path, bool with_shapes, const std::function<void(PageContent &&)> &each) {
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processFile(pdf_path.c_str(), "");
        QPDFPageDocumentHelper doc(pdf);
        std::vector<QPDFPageObjectHelper> pages = doc.getAllPages();
        MapCache cache;
        TextBudget budget;
        const auto until = std::chrono::steady_clock::now() + kTimeLimit;
        // Each page is read and handed to each before the next page is read.
        for (QPDFPageObjectHelper &page : pages) each(page_content(pdf, page, cache, with_shapes, budget, until));
    } catch (const Error &) {
        throw;
    } catch (const std::exception &e) {
        // Other exceptions, such as qpdf's, are rethrown as bw::Error with their message; a
        // bw::Error passes through unchanged.
        throw Error(e.what());
    }
}

}  // namespace bw
