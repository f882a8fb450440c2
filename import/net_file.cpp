#include "import/net_file.h"

#include "common/byte_order_mark.h"
#include "common/keywords.h"
#include "common/platform/file_io.h"
#include "common/string_helpers.h"
#include "common/unit.h"
#include "import/input_file.h"
#include "import/net_text.h"

namespace {

constexpr std::string_view kPackagesMark = "$PACKAGES";
constexpr std::string_view kNetsMark = "$NETS";
constexpr std::string_view kEndMark = "$END";
constexpr std::string_view kSharp = "[SHARP]";
constexpr std::string_view kImpOn = "1";

bool Holds(std::string_view line, std::string_view mark) {
  return line.find(mark) != std::string_view::npos;
}

// A net name with its first "#" spelled out, without surrounding blanks,
// its commas stored (hierarchical names such as '/Flash , eMMC/CLK').
std::string NetName(std::string_view text) {
  std::string name = StoredValue(text);
  const size_t sharp = name.find('#');
  if (sharp != std::string::npos) name.replace(sharp, 1, kSharp);
  return TrimRight(TrimLeft(name));
}

}  // namespace

Status cNetFile::LoadNetFile(const std::string& fname, const std::string& prefix) {
  cReadFailure failure;
  const std::optional<std::string> text = ReadFileBytes(fname, &failure);
  if (!text) return CannotOpenInput(kNetReader, fname, failure);
  LoadNetText(*text, fname, prefix);
  return Status::Ok();
}

void cNetFile::LoadNetText(std::string_view text, const std::string& fname,
                           const std::string& prefix) {
  fname_ = fname;
  prefix_ = prefix;
  key_prefix_ = StoredValue(prefix.empty() ? fname : prefix);
  const std::vector<std::string_view> lines = SplitTextLines(SkipByteOrderMark(text));
  File2Net(lines);
  File2Package(lines);
}

// A "$PACKAGES" line inside the net section ends it, so that package lines
// after the nets are not read as nets; a later "$NETS" line opens it again.
void cNetFile::File2Net(const std::vector<std::string_view>& lines) {
  bool started = false;
  cUnit* net = nullptr;
  for (std::string_view line : lines) {
    if (Holds(line, kNetsMark)) {
      started = true;
    } else if (Holds(line, kEndMark)) {
      return;
    } else if (Holds(line, kPackagesMark)) {
      started = false;
    } else if (started) {
      net = _MakePinConNetRef(line, net);
    }
  }
}

// A "$NETS" line ends the package section only once a "$PACKAGES" line has
// opened it, so the package section may follow the net section.
void cNetFile::File2Package(const std::vector<std::string_view>& lines) {
  bool started = false;
  for (std::string_view line : lines) {
    if (Holds(line, kPackagesMark)) {
      started = true;
    } else if (Holds(line, kNetsMark)) {
      if (started) return;
    } else if (started) {
      _MakePart(line);
    }
  }
}

// Empty pin tokens (doubled separators, blank lines) make nothing, and a
// continuation line before the first net line has no net to join.
cUnit* cNetFile::_MakePinConNetRef(std::string_view buf, cUnit* net_prev) {
  cUnit* net = net_prev;
  std::string_view list = buf;
  const size_t semicolon = buf.find(';');
  if (semicolon != std::string_view::npos) {
    const std::string name = NetName(buf.substr(0, semicolon));
    const std::string key = key_prefix_ + "." + name;
    units_.AddNet(key, key, kw::Net, name);
    net = units_.GetLast();
    list = buf.substr(semicolon + 1);
  } else if (net == nullptr) {
    return nullptr;
  }
  for (const std::string& token : SplitBySpace(TrimRight(TrimLeft(Replace(list, ',', ' '))))) {
    if (!token.empty()) _MakePin(token, net);
  }
  return net;
}

void cNetFile::_MakePin(const std::string& token, cUnit* net) {
  const std::string& p = key_prefix_;
  const std::string key = p + "." + token;
  const size_t dot = token.find('.');
  const std::string ref = dot == std::string::npos ? std::string() : token.substr(0, dot);
  const std::string pin_name = dot == std::string::npos ? token : token.substr(dot + 1);
  const std::string devkey = dot == std::string::npos ? key : p + "." + ref;
  units_.AddPin(key, devkey, kw::Pin, Ref2RefType(ref), Ref2RefNum(ref), ref, pin_name);
  cUnit* pin = units_.GetLast();
  cons_.Add(net, pin, net->GetData(kw::KEY), pin->GetData(kw::KEY));
  cUnit* part = units_.SearchRefUnit(ref);
  if (part == nullptr) {
    units_.Add(p + "." + ref, p + "." + ref, kw::Ref, Ref2RefType(ref), Ref2RefNum(ref), ref);
    part = units_.GetLast();
  }
  cons_.Add(part, pin, part->GetData(kw::KEY), pin->GetData(kw::KEY));
}

// 'PKG ! value ; REF...': the package name is not used; the references
// follow the first blank after the ";" and are separated by blanks.
void cNetFile::_MakePart(std::string_view buf) {
  if (buf.find(';') == std::string_view::npos) return;
  std::string rest(buf);
  std::string package_name;
  std::string value;
  std::string before_blank;
  SplitNext(&rest, &package_name, "!");
  SplitNext(&rest, &value, ";");
  SplitNext(&rest, &before_blank, " ");
  value = StoredValue(trim(value));
  for (const std::string& ref : SplitBySpace(rest)) {
    if (ref.empty()) continue;
    for (cUnit* unit : units_.UnitsOfRef(ref)) {
      const std::string& type = unit->GetData(kw::TYPE);
      if (type == kw::Pin) {
        unit->SetData(kw::MODEL, value);
      } else if (type == kw::Ref) {
        unit->SetData(kw::MODEL, value);
        unit->SetData(kw::IMP, kImpOn);
      }
    }
  }
}
