/*
 * Reads every page that read_pages delivers and appends each page's text lines, in the order
 * delivered, to one list.
 */
#include "pdf_text/pdf_lines.h"

#include "pdf_text/page_content.h"
#include "pdf_text/text_lines.h"

namespace bw {

std::vector<std::string> pdf_lines(const std::string &pdf_path) {
    std::vector<std::string> lines;
    read_pages(pdf_path, false, [&](PageContent &&page) { append_lines(std::move(page.pieces), lines); });
    return lines;
}

}  // namespace bw
