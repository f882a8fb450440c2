#include "netpages/tree_drawing.h"

#include "common/keywords.h"
#include "common/string_helpers.h"
#include "netpages/html_builders.h"
#include "netpages/html_escape.h"

namespace {

constexpr int kRowHeight = 25;

// An absolutely placed box: <div class="CLASS" style="...">TEXT</div>.
std::string Box(std::string_view css_class, long long left, int top, std::string_view text) {
  std::string box = "<div ";
  if (!css_class.empty()) {
    box += "class=\"";
    box += css_class;
    box += "\" ";
  }
  box += "style=\"position:absolute; left:" + std::to_string(left) + "px; top:" + Int2String(top) +
         "px; \">";
  box += text;
  box += "</div>\n";
  return box;
}

bool IsOpen(const cDisplayUnit& u) { return u.imp == "0"; }

std::string Icon(const cDisplayUnit& me, long long x, int y) {
  const std::string file =
      Replace(Replace(me.file, kw::PhDataDir, ""), kw::PhImageDir, kw::ImagesDir);
  std::string title(me.key);
  title += "|";
  title += me.model;
  if (IsOpen(me)) title += " [OPEN]";
  const std::string link = Replace(me.linked, kw::PhDataDir, "");
  return Box("", x, y - 6, HTML_Link(HTML_Img(file), title, link));
}

bool HasBlankIcon(const cDisplayUnit& me) {
  return me.file.find(kw::A_NON_40x25_bmp) != std::string::npos ||
         me.file.find(kw::A_NON_20x25_bmp) != std::string::npos;
}

std::string Label(const cDisplayUnit& me, long long x, int y) {
  if (HasBlankIcon(me)) return Box("", x, y, "");
  if (me.type == kw::Pin && me.pin != kw::NotHit) {
    return Box("TREE_PIN", x + 2, y - 6, HtmlEscape(me.pin));
  }
  if (me.type == kw::Ref) {
    const bool small = me.rtype == kw::R || me.rtype == kw::RtypeL || me.rtype == kw::C;
    return Box("TREE_REF", x + 6, small ? y - 9 : y, HtmlEscape(me.ref));
  }
  return Box("", x, y, "");
}

}  // namespace

std::string ULStr_SimpleSymbolHTML(const cDisplayUnit& me, long long* x, int y) {
  const int width = String2Int(me.width);
  std::string text = Icon(me, *x, y);
  if (IsOpen(me)) text += Box("TREE_PIN", *x + 3 + width, y, "[OPEN]");
  text += Label(me, *x, y);
  *x += width;
  return text;
}

std::string ULStr_SimplePathHTML(const cDisplayPath& path) {
  long long x = 0;
  std::string text;
  for (const cDisplayUnit& u : path) text += ULStr_SimpleSymbolHTML(u, &x, 0);
  return text;
}

std::string PStr_SimplePath(const cDisplayList& list) {
  std::string text;
  for (const cDisplayPath& path : list) {
    text += "<div style=\"position:relative; height:" + Int2String(kRowHeight) + ";\">\n";
    text += ULStr_SimplePathHTML(path);
    text += "</div>\n";
  }
  text += HTML_BR();
  return text;
}
