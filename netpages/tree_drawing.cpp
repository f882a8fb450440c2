/*
 * Turns a display list into HTML. Each row becomes a relatively placed block of kRowHeight pixels,
 * and its units are drawn inside it as absolutely placed boxes, left to right from x 0.
 * AppendSimpleSymbol draws one unit as an icon box, an optional "[OPEN]" box and a label box, then
 * moves x on by the unit's width. The Append functions add to a caller's string, and
 * PStr_SimplePath and ULStr_SimpleSymbolHTML wrap them to return new text.
 */
#include "netpages/tree_drawing.h"

#include "common/keywords.h"
#include "common/string_helpers.h"
#include "netpages/html_builders.h"
#include "netpages/html_escape.h"

namespace {

constexpr int kRowHeight = 25;

// Opens an absolutely placed box: <div class="CLASS" style="...">.
void OpenBox(std::string_view css_class, long long left, int top, std::string* out) {
  *out += "<div ";
  // An empty class leaves the class attribute out, which gives a plain styled div.
  if (!css_class.empty()) {
    *out += "class=\"";
    *out += css_class;
    *out += "\" ";
  }
  *out += "style=\"position:absolute; left:";
  *out += std::to_string(left);
  *out += "px; top:";
  *out += Int2String(top);
  *out += "px; \">";
}

void Box(std::string_view css_class, long long left, int top, std::string_view text,
         std::string* out) {
  OpenBox(css_class, left, top, out);
  *out += text;
  *out += "</div>\n";
}

// A unit counts as open only when its imp value is exactly "0".
bool IsOpen(const cDisplayUnit& u) { return u.imp == "0"; }

void AppendIcon(const cDisplayUnit& me, long long x, int y, std::string* out) {
  // The data-directory part is dropped and the image-directory part is swapped for the images
  // directory.
  const std::string file =
      Replace(Replace(me.file, kw::PhDataDir, ""), kw::PhImageDir, kw::ImagesDir);
  std::string title(me.key);
  title += "|";
  title += me.model;
  if (IsOpen(me)) title += " [OPEN]";
  // The icon sits 6 px above the row's y and links to the page of me.linked, with "key|model" as
  // its title.
  Box("", x, y - 6, HTML_Link(HTML_Img(file), title, PageHref(me.linked)), out);
}

bool HasBlankIcon(const cDisplayUnit& me) {
  return me.file.find(kw::A_NON_40x25_bmp) != std::string::npos ||
         me.file.find(kw::A_NON_20x25_bmp) != std::string::npos;
}

void AppendLabel(const cDisplayUnit& me, long long x, int y, std::string* out) {
  if (HasBlankIcon(me)) return Box("", x, y, "", out);
  // A pin whose pin text is NotHit gets no label and falls through to the empty box at the end.
  if (me.type == kw::Pin && me.pin != kw::NotHit) {
    return Box("TREE_PIN", x + 2, y - 6, HtmlEscape(me.pin), out);
  }
  if (me.type == kw::Ref) {
    // Labels of R, RtypeL and C parts are raised 9 px, while other parts' labels stay at y.
    const bool small = me.rtype == kw::R || me.rtype == kw::RtypeL || me.rtype == kw::C;
    return Box("TREE_REF", x + 6, small ? y - 9 : y, HtmlEscape(me.ref), out);
  }
  Box("", x, y, "", out);
}

void AppendRow(const cDisplayPath& path, std::string* out) {
  long long x = 0;
  for (const cDisplayUnit& u : path) AppendSimpleSymbol(u, &x, 0, out);
}

}  // namespace

void AppendSimpleSymbol(const cDisplayUnit& me, long long* x, int y, std::string* out) {
  const int width = String2Int(me.width);
  AppendIcon(me, *x, y, out);
  // The mark sits 3 px past the unit's right edge. For example, x 40 and width 40 give left 83.
  if (IsOpen(me)) Box("TREE_PIN", *x + 3 + width, y, "[OPEN]", out);
  AppendLabel(me, *x, y, out);
  *x += width;
}

std::string ULStr_SimpleSymbolHTML(const cDisplayUnit& me, long long* x, int y) {
  std::string text;
  AppendSimpleSymbol(me, x, y, &text);
  return text;
}

void AppendSimplePath(const cDisplayList& list, std::string* out) {
  for (const cDisplayPath& path : list) {
    *out += "<div style=\"position:relative; height:" + Int2String(kRowHeight) + ";\">\n";
    AppendRow(path, out);
    *out += "</div>\n";
  }
  *out += HTML_BR();
}

std::string PStr_SimplePath(const cDisplayList& list) {
  std::string text;
  AppendSimplePath(list, &text);
  return text;
}
