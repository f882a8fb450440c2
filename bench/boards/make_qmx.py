#!/usr/bin/env python3
"""Derives the repetitive design data of a real board from its netlist and
table, and writes it into the lower part of the board's tagged text file:

    python3 bench/boards/make_qmx.py BOARD_FOLDER KEY_PREFIX QMX_FILE

QMX_FILE keeps everything up to and including its MARKER line (the power
sources and inputs, written by hand); what follows the marker is replaced by
the records derived here, so the file can be made again after the data
changed. Records derived, in this order (a later record overrides an earlier
one):

- connectors (references J, P, SWD, CN, and BT: a battery holder is a supply
  connector) get the type CN, so that paths end at them;
- thermistors (RT) get the type R, so that the resistor rule applies to them;
- varistors (RV) and switches (SW) conduct in no normal state: their pins are
  open (IMP 0), so that a path ends behind them;
- every part its pin count (PinCount), from the netlist;
- the pins of every resistor its value (VALUE), in the notation the programs
  read: the netlist's value (the same revision as the connections; the
  table's where the netlist has none), without tolerance, "4k7" as "4.7k",
  "3R3" as "3.3", "2m" (milliohm) as "0.002" (the programs read "m" as mega);
- every pin of an IC (U, IC) on the ground net GND: a power input expecting
  level L and 0 V;
- every net of one pin: R_TERMS NonConnect (an unconnected pin), so that its
  path is recorded and drawn with a cross;
- symbols for the net pages (SymbolFile, SymbolWidth) by kind of unit.

Exit codes: 0 done, 1 a file cannot be read or written or has no marker,
2 wrong command line.
"""

import csv
import os
import re
import sys

MARKER = "[#] ---- derived by bench/boards/make_qmx.py from the netlist and table; do not edit below ----"
GROUND_NET = "GND"
CONNECTORS = {"J", "P", "SWD", "CN", "BT"}
OPEN_PARTS = {"RV", "SW"}
ICS = {"U", "IC"}
SYMBOLS = [  # (RTYPE after retyping, icon) for parts; the others get the plain box
    ("R", "A_res_yoko_40x25.bmp"),
    ("C", "A_cap_yoko_40x25.bmp"),
    ("L", "A_ind_yoko_40x25.bmp"),
    ("FB", "A_ind_yoko_40x25.bmp"),
    ("U", "A_ic_yoko_40x25.bmp"),
    ("IC", "A_ic_yoko_40x25.bmp"),
    ("CN", "A_cn_yoko_40x25.bmp"),
    ("D", "A_di_yoko_40x25.bmp"),
    ("LED", "A_led_yoko_40x25.bmp"),
    ("Q", "A_tr_yoko_40x25.bmp"),
    ("T", "A_tr_yoko_40x25.bmp"),
]
ICON = "($DATA_DIR)($IMAGE_DIR)"


def ref_type(ref):
    """The letters before the reference's first digit, as QM_NetImport reads them."""
    match = re.search(r"\d", ref)
    return ref[: match.start()] if match else ref


def read_netlist(path):
    """Returns ({net: [pins]}, {ref: value}) in the netlist's order."""
    nets, values, section, net = {}, {}, None, None
    with open(path, encoding="utf-8") as lines:
        for line in lines:
            line = line.rstrip("\r\n")
            if "$PACKAGES" in line or "$NETS" in line or "$END" in line:
                section = line.strip()
                continue
            if section == "$PACKAGES" and ";" in line:
                head, refs = line.split(";", 1)
                for ref in refs.split():
                    values[ref] = head.split("!", 1)[1].strip() if "!" in head else ""
            elif section == "$NETS":
                if ";" in line:
                    net, line = (part.strip() for part in line.split(";", 1))
                    nets[net] = []
                if net is not None:
                    nets[net] += [pin for pin in re.split(r"[ ,]+", line.strip()) if pin]
    return nets, values


def read_table_values(path):
    with open(path, encoding="utf-8", newline="") as table:
        return {row[0]: row[1] for row in list(csv.reader(table))[1:] if len(row) > 1}


def resistor_value(text):
    """A resistor's value in the notation whose number the programs read."""
    text = text.split(" ")[0].replace("Ω", "")
    match = re.fullmatch(r"(\d+)([RkKM])(\d+)", text)
    if match:
        unit = "" if match.group(2) == "R" else match.group(2)
        return "%s.%s%s" % (match.group(1), match.group(3), unit)
    match = re.fullmatch(r"([\d.]+)(R|m)", text)
    if match and match.group(2) == "R":
        return match.group(1)
    if match:
        return "%g" % (float(match.group(1)) / 1000)
    return text


def compare_drc(rule, target):
    """The programs' wildcard match ("*" any text, first piece at the start,
    last piece at the end, each piece at its first place)."""
    if "*" not in rule:
        return rule == target
    pieces = rule.split("*")
    if not target.startswith(pieces[0]):
        return False
    target = target[len(pieces[0]):]
    for piece in pieces[1:-1]:
        found = target.find(piece)
        if found < 0:
            return False
        target = target[found + len(piece):]
    return target.endswith(pieces[-1])


def key_field(key, all_keys):
    """The key item of a record that meets exactly this key. A key that holds
    "/" (which starts a comment), "," or ";" is given as a wildcard with "*"
    in their place; None when that would meet another key too."""
    if not re.search(r"[/,;\x02]", key):
        return "KEY:" + key
    pattern = re.sub(r"[/,;\x02]", "*", key)
    if sum(compare_drc(pattern, other) for other in all_keys) != 1:
        return None
    return "<AST>KEY:" + pattern


def derived_records(netlist, table, prefix):
    nets, values = read_netlist(netlist)
    table_values = read_table_values(table)
    pins_of = {ref: [] for ref in values}  # in the order of the package lines
    for pins in nets.values():
        for pin in pins:
            pins_of.setdefault(pin.split(".")[0], []).append(pin)
    pins_of = {ref: pins for ref, pins in pins_of.items() if pins}
    kind = {ref: ref_type(ref) for ref in pins_of}
    out = ["[#] Connectors and batteries: type CN. Thermistors: type R."]
    for ref in pins_of:
        new_type = "CN" if kind[ref] in CONNECTORS else "R" if kind[ref] == "RT" else None
        if new_type:
            kind[ref] = new_type
            out.append("[>]KEY:%s.%s,;RTYPE:%s,;" % (prefix, ref, new_type))
            out.append("[>]TYPE:Pin,DEVKEY:%s.%s,;RTYPE:%s,;" % (prefix, ref, new_type))
    out.append("[#] Varistors and switches: open pins.")
    for ref in pins_of:
        if kind[ref] in OPEN_PARTS:
            out.append("[>]TYPE:Pin,DEVKEY:%s.%s,;IMP:0,;" % (prefix, ref))
    out.append("[#] Pin counts.")
    for ref, pins in pins_of.items():
        out.append("[>]KEY:%s.%s,;PinCount:%d,;" % (prefix, ref, len(set(pins))))
    out.append("[#] Resistor values on their pins.")
    for ref in pins_of:
        value = resistor_value(values.get(ref) or table_values.get(ref, ""))
        if kind[ref] == "R" and value:
            out.append("[>]TYPE:Pin,DEVKEY:%s.%s,;VALUE:%s,;" % (prefix, ref, value))
    out.append("[#] Ground pins of the ICs.")
    for pin in nets.get(GROUND_NET, []):
        if kind[pin.split(".")[0]] in ICS:
            out.append("[>]KEY:%s.%s,;IOTYPE:In,cSIG:POW,cLOGIC:L,cVOLT:0,;" % (prefix, pin))
    out.append("[#] Nets of one pin: not connected.")
    net_keys = ["%s.%s" % (prefix, net) for net in nets]
    for net, pins in nets.items():
        field = key_field("%s.%s" % (prefix, net), net_keys)
        if len(set(pins)) == 1 and field:
            out.append("[>]%s,TYPE:Net,;R_TERMS:NonConnect,;" % field)
        elif len(set(pins)) == 1:
            out.append("[#] %s: no key item meets it alone" % net)
    out.append("[#] Symbols of the net pages.")
    out.append("[>]TYPE:Net,;SymbolFile:%sA_net_hidari_migi_40x25.bmp,SymbolWidth:40,;" % ICON)
    out.append("[>]TYPE:Pin,;SymbolFile:%sA_tansi_yoko_20x25.bmp,SymbolWidth:20,;" % ICON)
    out.append("[>]TYPE:Ref,;SymbolFile:%sA_xxx_yoko_40x25.bmp,SymbolWidth:40,;" % ICON)
    for rtype, icon in SYMBOLS:
        if rtype in kind.values():
            out.append("[>]TYPE:Ref,RTYPE:%s,;SymbolFile:%s%s,;" % (rtype, ICON, icon))
    return out


def main(argv):
    if len(argv) != 4:
        sys.stderr.write("usage: make_qmx.py BOARD_FOLDER KEY_PREFIX QMX_FILE\n")
        return 2
    folder, prefix, qmx = argv[1:]
    try:
        with open(qmx, encoding="utf-8") as f:
            text = f.read()
        if MARKER not in text.splitlines():
            sys.stderr.write("make_qmx.py: %s has no marker line\n" % qmx)
            return 1
        records = derived_records(os.path.join(folder, "board.net"),
                                  os.path.join(folder, "bom.csv"), prefix)
        head = text[: text.index(MARKER) + len(MARKER)]
        with open(qmx, "w", encoding="utf-8") as f:
            f.write(head + "\n" + "\n".join(records) + "\n")
    except OSError as error:
        sys.stderr.write("make_qmx.py: %s\n" % error)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
