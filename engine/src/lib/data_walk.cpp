#include "lib/data_walk.h"

#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "lib/xml_helpers.h"

namespace bw {

namespace {

bool is_element(const pugi::xml_node &n) { return n.type() == pugi::node_element; }

// One level of the walk: the children still to visit, with their path segments.
struct Frame {
    std::vector<std::pair<pugi::xml_node, std::string>> kids;
    size_t next = 0;
    size_t base = 0;  // length of the parent's path
};

}  // namespace

void for_each_data_value(const pugi::xml_node &data,
                         const std::function<void(const std::string &path, const pugi::xml_node &leaf)> &visit) {
    size_t path_bytes = 0;
    std::string path;  // grows and shrinks with the walk, so a deep chain is never copied per level
    std::vector<Frame> stack;

    // `path` holds the path of `node`.
    auto enter = [&](const pugi::xml_node &node) {
        Frame f;
        f.base = path.size();
        // name -> (occurrences, instances seen so far)
        std::unordered_map<std::string_view, std::pair<int, int>> counts;
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
            if (is_element(c)) {
                f.kids.emplace_back(c, std::string());
                ++counts[xml::local_name(c)].first;
            }
        if (f.kids.empty()) {
            xml::count_walk_bytes(path_bytes, path.size(), "data");
            visit(path, node);
            return;
        }
        for (auto &[child, segment] : f.kids) {
            std::string_view name = xml::local_name(child);
            auto &count = counts[name];
            segment.assign(name);
            if (count.first > 1) {
                segment += '[';
                segment += std::to_string(count.second);
                segment += ']';
            }
            ++count.second;
        }
        stack.push_back(std::move(f));
    };

    for (pugi::xml_node top = data.first_child(); top; top = top.next_sibling()) {
        if (!is_element(top)) continue;
        path.assign(xml::local_name(top));
        enter(top);
        while (!stack.empty()) {
            Frame &f = stack.back();
            if (f.next == f.kids.size()) {
                stack.pop_back();
                continue;
            }
            const pugi::xml_node child = f.kids[f.next].first;
            path.resize(f.base);
            path += '.';
            path += f.kids[f.next].second;
            ++f.next;
            enter(child);  // may grow the stack: f is not used after this
        }
    }
}

}  // namespace bw
