"""The icons of the net pages, each drawn by a small function. A name
gives the icon's width (A_net_ue_sita_40x25.bmp is 40 wide); names without
a size are 20 wide. ICONS lists every icon that the pages can refer to."""

from bmp_canvas import HEIGHT, WHITE, text_width

MID = 12  # row of the horizontal wire through every tree icon
# Rows that the symbols of pins and two-pin parts keep to: the pages write
# pin numbers and references above them and "[OPEN]" marks below.
SYMBOL_TOP, SYMBOL_BOTTOM = MID - 4, MID + 5

NET = (31, 95, 191)
PIN = (85, 85, 85)
PART = (51, 51, 51)
IC_FILL = (255, 246, 204)
IC_LINE = (102, 82, 0)
CN_FILL = (226, 236, 248)
CN_LINE = (42, 74, 122)
INPUT = (10, 106, 42)
OUTPUT = (176, 72, 0)
POWER = (200, 0, 0)
GROUND = (32, 32, 32)
FAULT = (214, 0, 0)
PASSED = (46, 139, 46)


# Pieces that several icons share.

def wire(c, x0, x1, color=NET):
    """The horizontal wire from x0 to x1 through the middle of the icon."""
    c.box(x0, MID, x1, MID + 1, color)


def riser(c, y0, y1, color=NET):
    """The vertical wire from y0 to y1 through the middle of the icon."""
    c.box(c.width // 2 - 1, y0, c.width // 2, y1, color)


def junction(c):
    c.disc(c.width // 2 - 0.5, MID + 0.5, 2.5, NET)


def cross(c, cx, cy, r, color=FAULT):
    c.line(cx - r, cy - r, cx + r, cy + r, color)
    c.line(cx + r, cy - r, cx - r, cy + r, color)


def arrow_right(c, tip_x, half, color):
    c.triangle((tip_x - 2 * half + 1, MID - half), (tip_x - 2 * half + 1, MID + 1 + half),
               (tip_x, MID + 0.5), color)


def arrow_left(c, tip_x, half, color):
    c.triangle((tip_x + 2 * half - 1, MID - half), (tip_x + 2 * half - 1, MID + 1 + half),
               (tip_x, MID + 0.5), color)


def body(c, x0, x1, top, bottom, fill, line, open_top=False, open_bottom=False):
    """A part's body: a filled box whose top or bottom edge may stay open, so
    that the pieces of a tall symbol join across the rows of the tree."""
    c.box(x0, top, x1, bottom, fill)
    c.box(x0, top, x0 + 1, bottom, line)
    c.box(x1 - 1, top, x1, bottom, line)
    if not open_top:
        c.box(x0, top, x1, top + 1, line)
    if not open_bottom:
        c.box(x0, bottom - 1, x1, bottom, line)


def ground_bars(c, x, y, color=GROUND):
    """An upright ground symbol whose top bar lies at row y, centred on x."""
    for i, half in enumerate((6, 4, 2)):
        c.box(x - half, y + 3 * i, x + half - 1, y + 3 * i, color)


def power_bar(c, x, y, color=POWER):
    """An upright power symbol: a bar at row y, centred on x."""
    c.box(x - 6, y, x + 5, y + 1, color)


def zigzag_up(c, x, y0, y1, color=PART):
    """A resistor standing upright between rows y0 and y1."""
    step = (y1 - y0) / 6
    points = [(x, y0)] + [(x + (3 if i % 2 else -3), y0 + step * i) for i in range(1, 6)]
    c.polyline(points + [(x, y1)], color, 1)


# Net line pieces: a net is a horizontal wire; the pieces join at the centre.

def net_plain(c):
    wire(c, 0, c.width - 1)
    junction(c)


def net_left_right_down(c):
    wire(c, 0, c.width - 1)
    riser(c, MID, HEIGHT - 1)
    junction(c)


def net_up_right(c):
    riser(c, 0, MID + 1)
    wire(c, c.width // 2 - 1, c.width - 1)


def net_up_down(c):
    riser(c, 0, HEIGHT - 1)


def net_up_right_down(c):
    riser(c, 0, HEIGHT - 1)
    wire(c, c.width // 2 - 1, c.width - 1)
    junction(c)


def net_not_connected(c):
    wire(c, 0, 20)
    cross(c, 20, MID, 6)


# Pins: 20 wide; the pin number is written over their upper part.

def pin_plain(c):
    wire(c, 0, c.width - 1, PIN)
    c.box(8, MID - 1, 11, MID + 2, PIN)


def pin_in(c):
    wire(c, 0, 12, PIN)
    arrow_right(c, 19, 4, INPUT)


def pin_out(c):
    wire(c, 7, 19, PIN)
    arrow_left(c, 0, 4, OUTPUT)


def pin_in_out(c):
    wire(c, 4, 15, PIN)
    arrow_left(c, 0, 4, OUTPUT)
    arrow_right(c, 19, 4, INPUT)


# Parts: 40 wide, leads at the middle row on both sides. The reference of a
# part drawn as a box (IC, connector, unknown part) is written inside the box,
# 6 pixels from the left; that of any other part above the symbol (the pages
# put those of resistors, capacitors and coils there, the style sheet the
# others).

def resistor(c):
    wire(c, 0, 9, PIN)
    wire(c, 30, 39, PIN)
    peaks = [(12 + 4 * i, MID - 4 if i % 2 == 0 else MID + 4) for i in range(5)]
    c.polyline([(9, MID)] + peaks + [(30, MID)], PART)


def capacitor(c):
    wire(c, 0, 16, PIN)
    wire(c, 23, 39, PIN)
    c.box(16, SYMBOL_TOP, 17, SYMBOL_BOTTOM, PART)
    c.box(22, SYMBOL_TOP, 23, SYMBOL_BOTTOM, PART)


def inductor(c):
    wire(c, 0, 7, PIN)
    wire(c, 32, 39, PIN)
    for hump in range(4):
        c.arch(11 + 6 * hump, MID + 1, 3, MID + 1 - SYMBOL_TOP, PART)


def opened(draw):
    """The open variant of a two-pin part: its symbol crossed out in red,
    with a gap in its right lead."""

    def draw_open(c):
        draw(c)
        c.box(33, MID - 1, 36, MID + 2, WHITE)
        cross(c, 20, MID, MID - SYMBOL_TOP)

    return draw_open


def boxed_part(top, bottom, fill, line, contact, open_top=False, open_bottom=False):
    """A part drawn as a box between two leads, from row top to row bottom;
    with a contact (a connector's) right of where the reference stands."""

    def draw(c):
        wire(c, 0, 4, PIN)
        wire(c, 34, 39, PIN)
        # Left edge in columns 3 and 4, clear of a reference's "J", which
        # reaches left of the column 6 where the reference starts.
        body(c, 3, 35, top, bottom, fill, line, open_top, open_bottom)
        if contact:
            c.ring(28.5, MID + 0.5, 2.5, line)

    return draw


def ic_piece(top, bottom, **open_edges):
    return boxed_part(top, bottom, IC_FILL, IC_LINE, False, **open_edges)


def cn_piece(top, bottom, **open_edges):
    return boxed_part(top, bottom, CN_FILL, CN_LINE, True, **open_edges)


def transistor(c):
    c.ring(20, MID + 0.5, 10, PART)
    wire(c, 0, 14, PIN)
    wire(c, 30, 39, PIN)
    c.box(15, 6, 16, 19, PART)
    c.line(16, 9, 23, 4, PART)
    c.line(16, 15, 23, 20, PART)
    c.triangle((24, 21), (19, 20), (23, 16), PART)  # the emitter's arrow


def unknown_part(c):
    """A part of unknown kind: a dashed box around its reference."""
    wire(c, 0, 3, PIN)
    wire(c, 34, 39, PIN)
    for x in range(4, 34, 4):
        c.box(x, 3, x + 1, 3, PART)
        c.box(x, 21, x + 1, 21, PART)
    for y in range(3, 22, 4):
        c.box(3, y, 3, y + 1, PART)
        c.box(34, y, 34, y + 1, PART)


def diode(c):
    wire(c, 0, 14, PIN)
    wire(c, 25, 39, PIN)
    c.triangle((14, SYMBOL_TOP), (14, SYMBOL_BOTTOM), (24, MID + 0.5), PART)
    c.box(24, SYMBOL_TOP, 25, SYMBOL_BOTTOM, PART)


def led(c):
    diode(c)
    for x in (27, 33):  # right of the reference above the symbol
        c.line(x, 6, x + 4, 2, OUTPUT, 1)
        c.box(x + 3, 1, x + 5, 1, OUTPUT)
        c.box(x + 5, 1, x + 5, 3, OUTPUT)


# Path ends: 60 wide (the not-connected end above is drawn 40 wide).

def end_passed(c):
    wire(c, 0, 33)
    c.disc(43, MID + 0.5, 9.5, PASSED)
    c.line(38, 13, 41, 16, WHITE)
    c.line(41, 16, 47, 8, WHITE)


def end_power(c):
    wire(c, 0, 35)
    c.box(36, 3, 38, 22, POWER)
    c.box(44, MID, 52, MID + 1, POWER)
    c.box(47, MID - 3, 48, MID + 4, POWER)


def end_ground(c):
    wire(c, 0, 35, GROUND)
    for i, half in enumerate((9, 6, 3)):
        c.box(36 + 4 * i, MID - half, 37 + 4 * i, MID + 1 + half, GROUND)


def blank(c):
    pass


# Terminal icons: 20 wide, one per kind of terminal that a pin meets.

def term_high(c):
    c.box(9, 4, 10, 22, PIN)
    power_bar(c, 10, 3)


def term_low(c):
    c.box(9, 2, 10, 13, PIN)
    ground_bars(c, 10, 14)


def term_pull_down(c):
    zigzag_up(c, 9, 1, 14)
    ground_bars(c, 10, 16)


def term_pull_up(c):
    power_bar(c, 10, 1)
    zigzag_up(c, 9, 3, 23)


def term_capacitor(c):
    c.box(9, 1, 10, 9, PIN)
    c.box(3, 9, 16, 10, PART)
    c.box(3, 13, 16, 14, PART)
    c.box(9, 14, 10, 16, PIN)
    ground_bars(c, 10, 17)


def term_not_connected(c):
    cross(c, 9, MID, 6)


def small_box(c, letters, x0=6, x1=18, fill=IC_FILL, line=IC_LINE):
    """A small part body from column x0 to x1 with a few letters centred in it."""
    c.box(x0, 5, x1, 19, line)
    c.box(x0 + 1, 6, x1 - 1, 18, fill)
    c.text((x0 + x1 + 1 - text_width(letters)) // 2, 10, letters, line)


def term_ic_in(c):
    small_box(c, "")
    wire(c, 0, 1, PIN)
    arrow_right(c, 6, 3, INPUT)


def term_ic_out(c):
    small_box(c, "")
    wire(c, 4, 6, PIN)
    arrow_left(c, 0, 3, OUTPUT)


def term_ic_in_out(c):
    small_box(c, "")
    arrow_left(c, 0, 2, OUTPUT)
    arrow_right(c, 6, 2, INPUT)


def term_ic(c):
    wire(c, 0, 6, PIN)
    small_box(c, "IC")


def term_unit(c):
    wire(c, 0, 6, PIN)
    small_box(c, "U")


def term_diode(c):
    wire(c, 0, 19, PIN)
    c.triangle((4, 7), (4, 18), (13, MID + 0.5), PART)
    c.box(13, 7, 14, 18, PART)


def term_transistor(c):
    wire(c, 0, 7, PIN)
    c.ring(11, MID + 0.5, 7, PART)
    c.box(8, 8, 8, 17, PART)
    c.line(9, 10, 14, 6, PART, 1)
    c.line(9, 15, 14, 19, PART, 1)


def term_connector(c):
    wire(c, 0, 4, PIN)
    small_box(c, "CN", 4, 19, CN_FILL, CN_LINE)


def term_open(c):
    wire(c, 0, 5, PIN)
    wire(c, 14, 19, PIN)
    c.box(6, 6, 7, 19, FAULT)
    c.box(12, 6, 13, 19, FAULT)


ICONS = {
    # Nets and their line pieces in the path tree.
    "A_net_hidari_migi_40x25.bmp": net_plain,
    "A_net_hidari_migi_sita_40x25.bmp": net_left_right_down,
    "A_net_ue_migi_40x25.bmp": net_up_right,
    "A_net_ue_sita_40x25.bmp": net_up_down,
    "A_net_ue_migi_sita_40x25.bmp": net_up_right_down,
    "A_net_NC_40x25.bmp": net_not_connected,
    # Pins.
    "A_tansi_yoko_20x25.bmp": pin_plain,
    "A_tansi_yoko_migi_20x25.bmp": pin_in,
    "A_tansi_yoko_hidari_20x25.bmp": pin_out,
    "A_tansi_yoko_migihidari_20x25.bmp": pin_in_out,
    # Parts, open parts and the pieces of tall symbols.
    "A_res_yoko_40x25.bmp": resistor,
    "A_res_yoko_40x25_open.bmp": opened(resistor),
    "A_cap_yoko_40x25.bmp": capacitor,
    "A_cap_yoko_40x25_open.bmp": opened(capacitor),
    "A_ind_yoko_40x25.bmp": inductor,
    "A_ind_yoko_40x25_open.bmp": opened(inductor),
    "A_ic_yoko_40x25.bmp": ic_piece(3, 21),
    "A_ic_yoko_40x25_st.bmp": ic_piece(3, HEIGHT - 1, open_bottom=True),
    "A_ic_yoko_40x25_kp.bmp": ic_piece(0, HEIGHT - 1, open_top=True, open_bottom=True),
    "A_ic_yoko_40x25_ed.bmp": ic_piece(0, 21, open_top=True),
    "A_cn_yoko_40x25.bmp": cn_piece(4, 20),
    "A_cn_yoko_40x25_st.bmp": cn_piece(4, HEIGHT - 1, open_bottom=True),
    "A_cn_yoko_40x25_kp.bmp": cn_piece(0, HEIGHT - 1, open_top=True, open_bottom=True),
    "A_cn_yoko_40x25_ed.bmp": cn_piece(0, 20, open_top=True),
    "A_tr_yoko_40x25.bmp": transistor,
    "A_xxx_yoko_40x25.bmp": unknown_part,
    "A_di_yoko_40x25.bmp": diode,
    "A_led_yoko_40x25.bmp": led,
    # Path ends.
    "A_Passed_60x25.bmp": end_passed,
    "A_pow_yoko_migi_60x25.bmp": end_power,
    "A_gnd_yoko_migi_60x25.bmp": end_ground,
    # Blanks: a unit that repeats the row above.
    "A_NON_40x25.bmp": blank,
    "A_NON_20x25.bmp": blank,
    # Terminals that a pin meets.
    "DirectH.bmp": term_high,
    "DirectL.bmp": term_low,
    "pd.bmp": term_pull_down,
    "pu.bmp": term_pull_up,
    "pathcap.bmp": term_capacitor,
    "NonConnect.bmp": term_not_connected,
    "IC_i.bmp": term_ic_in,
    "IC_io.bmp": term_ic_in_out,
    "IC_o.bmp": term_ic_out,
    "IC_x.bmp": term_ic,
    "D_x.bmp": term_diode,
    "Q_x.bmp": term_transistor,
    "U_x.bmp": term_unit,
    "CN_x.bmp": term_connector,
    "OPEN.bmp": term_open,
}


def width_of(name):
    """The width that the name gives ('..._60x25...' is 60), else 20."""
    for part in name.replace(".", "_").split("_"):
        if part.endswith("x%d" % HEIGHT) and part[:-3].isdigit():
            return int(part[:-3])
    return 20
