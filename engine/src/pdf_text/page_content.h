#pragma once
// One walk over the pages of a PDF: each page's fonts, then its content operators followed by the
// text interpreter and, when asked, the shape collector. Within the limits of one call: the
// content's decoded size, the text's pieces and bytes, and a time.
#include <functional>
#include <string>
#include <vector>

#include "pdf_text/painted_shapes.h"
#include "pdf_text/text_lines.h"

namespace bw {

struct PageContent {
    std::vector<TextPiece> pieces;
    std::vector<PaintedShape> shapes;  // only when asked for
    bool shapes_complete = true;       // false: the page held too many shapes to keep
};

// Calls `each` with the content of every page in order. A page whose content cannot be decoded
// yields nothing; a file that cannot be opened, a page that cannot be fetched or a limit reached
// fails with bw::Error.
void read_pages(const std::string &pdf_path, bool with_shapes, const std::function<void(PageContent &&)> &each);

}  // namespace bw
