#!/usr/bin/env python3
"""Writes the Designer form of TessraTest's window (MainWindow.ui).

The window is a picture of the surface and one wing: 36 live channels and 20
playbacks, each a column of the same four widgets. Writing those columns by
hand invites slips in names, cells and texts, so they are generated here from
one description per family. uic turns the result into Ui_MainWindow.

Usage: make_form.py <output.ui>
"""

import sys
from xml.sax.saxutils import escape

MAX_SIZE = 16777215


# Property values ------------------------------------------------------------

def string(text):
    return "<string>%s</string>" % escape(text)


def number(value):
    return "<number>%d</number>" % value


def boolean(value):
    return "<bool>%s</bool>" % ("true" if value else "false")


def enum(value):
    return "<enum>%s</enum>" % value


def flags(value):
    return "<set>%s</set>" % value


def rect(x, y, w, h):
    return ("<rect><x>%d</x><y>%d</y><width>%d</width><height>%d</height></rect>"
            % (x, y, w, h))


def size(w, h):
    return "<size><width>%d</width><height>%d</height></size>" % (w, h)


def font(points):
    return "<font><pointsize>%d</pointsize></font>" % points


def size_policy(horizontal, vertical):
    return ('<sizepolicy hsizetype="%s" vsizetype="%s">'
            "<horstretch>0</horstretch><verstretch>0</verstretch></sizepolicy>"
            % (horizontal, vertical))


# Tree -------------------------------------------------------------------------

class Node:
    """A widget or a layout with its properties and children."""

    def __init__(self, tag, cls, name, props=(), children=(), attributes=()):
        self.tag = tag
        self.cls = cls
        self.name = name
        self.props = list(props)
        self.children = list(children)
        self.attributes = list(attributes)

    def xml(self, out, depth):
        pad = " " * depth
        out.append('%s<%s class="%s" name="%s">' % (pad, self.tag, self.cls, self.name))
        for key, value in self.attributes:
            out.append('%s <attribute name="%s">%s</attribute>' % (pad, key, value))
        for key, value in self.props:
            out.append('%s <property name="%s">%s</property>' % (pad, key, value))
        for child in self.children:
            child.xml(out, depth + 1)
        out.append("%s</%s>" % (pad, self.tag))


class Item:
    """A layout cell: (row, column) in a grid, spanning columns, or the next
    place in a box."""

    def __init__(self, node, row=None, column=None, colspan=1):
        self.node = node
        self.row = row
        self.column = column
        self.colspan = colspan

    def xml(self, out, depth):
        pad = " " * depth
        if self.row is None:
            out.append("%s<item>" % pad)
        elif self.colspan > 1:
            out.append('%s<item row="%d" column="%d" colspan="%d">' % (pad, self.row, self.column, self.colspan))
        else:
            out.append('%s<item row="%d" column="%d">' % (pad, self.row, self.column))
        self.node.xml(out, depth + 1)
        out.append("%s</item>" % pad)


def widget(cls, name, props=(), children=(), attributes=()):
    return Node("widget", cls, name, props, children, attributes)


def layout(cls, name, items, spacing=6, margin=11):
    props = [("spacing", number(spacing))]
    props += [(side + "Margin", number(margin)) for side in ("left", "top", "right", "bottom")]
    return Node("layout", cls, name, props, items)


def grid(name, cells, margin=11):
    """cells: ((row, column), node) or ((row, column, colspan), node)."""
    return layout("QGridLayout", name, [Item(node, *place) for place, node in cells], margin=margin)


# Common widget kinds -----------------------------------------------------------

def geometry(x, y, w, h):
    return ("geometry", rect(x, y, w, h))


DISABLED = ("enabled", boolean(False))
CENTRED = ("alignment", flags("Qt::AlignCenter"))


def label(name, text, *props):
    return widget("QLabel", name, [("text", string(text))] + list(props))


def display_label(name, text, *props):
    return label(name, text, DISABLED, CENTRED, *props)


def fader(name, points):
    return widget("QSlider", name, [
        DISABLED,
        ("font", font(points)),
        ("styleSheet", string("margin-left:10px;")),
        ("maximum", number(255)),
        ("pageStep", number(25)),
        ("orientation", enum("Qt::Vertical")),
    ])


def led_button(name, *props):
    return widget("SimLedBtn", name, [("checkable", boolean(True))] + list(props))


def column_key(name):
    return led_button(name, ("maximumSize", size(25, MAX_SIZE)), ("autoDefault", boolean(False)))


def line(name, x, y, width):
    return widget("QFrame", name, [
        geometry(x, y, width, 3),
        ("frameShape", enum("QFrame::HLine")),
        ("frameShadow", enum("QFrame::Sunken")),
    ])


def frame(name, place, layout_node=None, plain=True, points=None, children=()):
    props = [geometry(*place)]
    if points is not None:
        props.append(("font", font(points)))
    props.append(("frameShape", enum("QFrame::StyledPanel")))
    if plain:
        props.append(("frameShadow", enum("QFrame::Plain")))
    content = list(children)
    if layout_node is not None:
        content.append(layout_node)
    return widget("QFrame", name, props, content)


def line_edit(name, text="", disabled=True):
    props = [DISABLED] if disabled else []
    props.append(("text", string(text)))
    return widget("QLineEdit", name, props)


def check_box(name, place, text, shortcut=None, checked=False):
    props = [geometry(*place), ("text", string(text))]
    if shortcut:
        props.append(("shortcut", string(shortcut)))
    props.append(("checked", boolean(checked)))
    return widget("QCheckBox", name, props)


def push_button(name, text, *props):
    return widget("QPushButton", name, [("text", string(text))] + list(props))


def group(name, place, title, children):
    return widget("QGroupBox", name, [geometry(*place), ("title", string(title))], children)


def page(name, title, children):
    return widget("QWidget", name, children=children, attributes=[("title", string(title))])


# Families -----------------------------------------------------------------------

# Number labels of the playbacks, by playback 1..20.
PLAY_NUMBER_LABELS = [22, 23, 24, 25, 26, 27, 28, 29, 30, 31,
                      51, 52, 54, 57, 50, 49, 53, 59, 48, 58]


def live_column(channel, column):
    return [
        ((0, column), display_label("lblLive%d" % channel, "0")),
        ((1, column), fader("fdrLive%02d" % channel, 8)),
        ((2, column), display_label("ledLive%02d" % channel, str(channel))),
        ((3, column), column_key("btnLive%02d" % channel)),
    ]


def play_column(playback, column, first_row):
    key = column_key("btnPlay%02d" % playback)
    key.props.append(("styleSheet", string("")))
    return [
        ((first_row, column), display_label("lblPlay%d" % playback, "0")),
        ((first_row + 1, column), fader("fdrPlay%02d" % playback, 10)),
        ((first_row + 2, column), display_label("label_%d" % PLAY_NUMBER_LABELS[playback - 1], str(playback),
                                                ("font", font(10)))),
        ((first_row + 3, column), key),
    ]


def fixed_key_label(name, text):
    return display_label(name, text, ("font", font(9)))


def wing_key(name):
    return led_button(name, ("styleSheet", string("")))


# Pages --------------------------------------------------------------------------

def status_page():
    connection = grid("gridLayout", [
        ((0, 1), line_edit("edtCommStatus", "Not Present")),
        ((1, 0), label("label_5", "")),
        ((1, 1), widget("QCheckBox", "chkAutoConnect", [("text", string("Auto Connect")), ("checked", boolean(True))])),
        ((2, 1), push_button("btnConnect", "&Connect", DISABLED, ("shortcut", string("C")),
                             ("checkable", boolean(True)), ("checked", boolean(True)))),
    ])
    information = grid("gridLayout_2", [
        ((0, 0), label("label_3", "Id")), ((0, 1), line_edit("edtSerNum")),
        ((1, 0), label("label_6", "Hardware Revision")), ((1, 1), line_edit("edtHwRev")),
        ((3, 0), label("label_7", "Bootloader Version")), ((3, 1), line_edit("edtBootVer")),
        ((4, 0), label("label_8", "Application Version")), ((4, 1), line_edit("edtAppVer")),
        ((5, 0), label("label_4", "12V")), ((5, 1), line_edit("edtVolt_12")),
        ((6, 0), label("label_10", "5V")), ((6, 1), line_edit("edtVolt_5")),
        ((7, 0), label("label_11", "Running Time")), ((7, 1), line_edit("edtRuntime")),
    ])
    usb_list = widget("QListWidget", "lstUsb", [
        geometry(10, 20, 311, 101),
        ("alternatingRowColors", boolean(True)),
        ("selectionBehavior", enum("QAbstractItemView::SelectItems")),
        ("wordWrap", boolean(False)),
        ("selectionRectVisible", boolean(True)),
    ])
    buttons = layout("QVBoxLayout", "verticalLayout", [
        Item(push_button("btnReset", "&Reset", ("shortcut", string("Ctrl+R")))),
        Item(push_button("btnBootload", "&Bootload")),
        Item(push_button("btnExit", "&Exit", ("shortcut", string("E")))),
    ], spacing=18, margin=0)
    return page("tabStatus", "Status", [
        widget("QGroupBox", "groupBox", [geometry(10, 10, 211, 138), ("title", string("Connection"))], [connection]),
        widget("QGroupBox", "groupBox_2", [geometry(20, 150, 281, 261), ("title", string("Information"))],
               [information]),
        group("groupBox_4", (230, 10, 341, 131), "USB Devices", [usb_list]),
        widget("QWidget", "layoutWidget", [geometry(630, 20, 131, 131)], [buttons]),
        label("label", "Backlight", geometry(331, 191, 74, 17)),
        widget("QSlider", "sliderBacklight", [
            geometry(430, 170, 281, 60),
            ("maximum", number(100)),
            ("pageStep", number(10)),
            ("value", number(100)),
            ("orientation", enum("Qt::Horizontal")),
        ]),
        label("label_2", "HINT: Press Left/Right soft button (below the screen) while holding the Middle Soft "
                         "button to display previous/next tab.",
              geometry(400, 340, 351, 61), ("alignment", flags("Qt::AlignJustify|Qt::AlignVCenter")),
              ("wordWrap", boolean(True))),
    ])


def dmx_page():
    yellow = ("styleSheet", string("background-color:yellow;"))
    return page("tabDmx", "DMX", [
        group("grpDmxTx", (10, 10, 751, 131), "Send", [
            check_box("chkDmxTxOn", (20, 20, 110, 26), "&Activate", "A", checked=True),
            check_box("chkDmxChase", (140, 20, 110, 26), "Run &Chase", "C", checked=True),
            label("lblTxView", "", geometry(20, 50, 512, 71), yellow),
        ]),
        group("grpDmxRx", (0, 150, 761, 141), "Receive", [
            check_box("chkRxSniff", (30, 28, 110, 26), "&Sniff", "S"),
            label("lblRxView", "", geometry(30, 60, 512, 71), yellow),
        ]),
        group("grpRDM", (0, 310, 761, 141), "RDM", [
            push_button("btnDiscover", "Start &Discovery", geometry(10, 20, 201, 27), ("shortcut", string("D"))),
            widget("QListWidget", "lstDiscoverResults", [
                geometry(220, 20, 211, 111),
                ("alternatingRowColors", boolean(True)),
                ("selectionBehavior", enum("QAbstractItemView::SelectRows")),
                ("verticalScrollMode", enum("QAbstractItemView::ScrollPerPixel")),
            ]),
            push_button("btnTxRdmReq", "Send RDM &Request", geometry(490, 20, 241, 27), ("shortcut", string("R"))),
            widget("QLineEdit", "edtRdmRx", [geometry(490, 50, 241, 27), DISABLED]),
        ]),
    ])


def touch_page():
    return page("tabTouch", "Touchscreen", [
        label("lblTouch", "", geometry(-30, 0, 800, 480), ("styleSheet", string("background-color: white;"))),
    ])


def surface_page():
    live_cells = []
    for channel in range(1, 25):
        live_cells += live_column(channel, channel - 1 if channel <= 12 else channel)
    # Column 12 parts the two banks of twelve channels.
    live_cells.append(((1, 12), label("label_9", "", ("sizePolicy", size_policy("Maximum", "Preferred")))))
    play_cells = [
        ((0, 0), led_button("btnRecord", ("styleSheet", string("")))),
        ((0, 1, 2), fixed_key_label("label_35", "Rec")),
        ((0, 8), fixed_key_label("label_38", "Pg")),
        ((0, 9), led_button("btnPage", ("styleSheet", string("")))),
    ]
    for playback in range(1, 11):
        play_cells += play_column(playback, playback - 1, 1)

    soft_style = ("styleSheet", string("QPushButton:checked { background-color:green; }"))
    soft_keys = layout("QHBoxLayout", "horizontalLayout", [
        Item(push_button(name, text, ("checkable", boolean(True)), soft_style))
        for name, text in (("btnSoftLeft", "Left"), ("btnSoftMiddle", "Middle"), ("btnSoftRight", "Right"))
    ], margin=0)
    master_label = [DISABLED, CENTRED, ("sizePolicy", size_policy("Fixed", "Fixed")),
                    ("minimumSize", size(30, 0)), ("maximumSize", size(30, MAX_SIZE))]
    masters = grid("gridLayout_5", [
        ((0, 0), label("lblLiveMaster", "0", *master_label)),
        ((0, 1), label("lblPlayMaster", "0", *master_label)),
        ((1, 0), fader("fdrLiveMaster", 10)),
        ((1, 1), fader("fdrPlayMaster", 10)),
    ], margin=0)
    blue = ("styleSheet", string("background-color: rgb(16, 151, 224);"))

    # Listed bottom first: the order in which they stack on the page.
    return page("tabSurface", "Surface", [
        line("lineLive50", 10, 94, 755),
        led_button("btnHelp", geometry(560, 240, 101, 28), ("text", string("&Help Me!"))),
        led_button("btnNavigate", geometry(340, 320, 101, 91), ("text", string("&Navigate")),
                   ("default", boolean(False))),
        led_button("btnUndo", geometry(340, 290, 101, 28), ("text", string("&Undo"))),
        led_button("btnSelect", geometry(340, 240, 101, 27), ("text", string("&Select"))),
        widget("QWidget", "layoutWidget1", [geometry(340, 414, 321, 33)], [soft_keys]),
        widget("QWidget", "layoutWidget2", [geometry(680, 230, 88, 211)], [masters]),
        push_button("btnLedsOn", "All Leds O&n", geometry(460, 270, 99, 27), blue),
        push_button("btnLedsOff", "All Leds O&ff", geometry(460, 300, 99, 27), blue),
        push_button("btnChase", "&LedChase", geometry(460, 330, 99, 27), ("checkable", boolean(True)), blue),
        line("lineLive75", 10, 63, 755),
        line("lineLive25", 10, 126, 755),
        frame("frmLive", (0, 0, 781, 221), grid("gridLayout_3", live_cells), points=9),
        line("linePlay50", 10, 334, 300),
        line("linePlay75", 10, 309, 300),
        line("linePlay25", 10, 359, 300),
        frame("frmPlay", (0, 220, 321, 229), grid("gridLayout_4", play_cells), plain=False, points=9),
    ])


def wing_page():
    live_cells = []
    for channel in range(25, 37):
        live_cells += live_column(channel, channel - 25)
    play_cells = []
    for playback in range(11, 21):
        play_cells += play_column(playback, playback - 11, 0)
    wing_keys = [
        fixed_key_label("label_55", "Pg"),
        wing_key("btnPageWing"),
        fixed_key_label("label_56", "View"),
        wing_key("btnViewWing"),
    ]
    for node, place in zip(wing_keys, ((50, 28, 25, 18), (50, 50, 24, 23), (40, 123, 39, 21), (50, 150, 25, 23))):
        node.props.insert(0, geometry(*place))
    return page("tabWing", "Wing", [
        frame("frmLiveWing", (50, 0, 501, 221), grid("gridLayout_11", live_cells), points=9),
        frame("frmPlayWing", (50, 220, 401, 229), grid("gridLayout_12", play_cells), plain=False, points=9),
        frame("frame", (450, 220, 101, 229), children=wing_keys),
    ])


def window():
    tabs = widget("QTabWidget", "tabWidget", [
        geometry(0, 0, 811, 455),
        ("tabPosition", enum("QTabWidget::West")),
        ("currentIndex", number(4)),
    ], [status_page(), dmx_page(), touch_page(), surface_page(), wing_page()])
    return widget("QMainWindow", "MainWindow", [
        geometry(0, 0, 800, 480),
        ("sizePolicy", size_policy("Fixed", "Fixed")),
        ("minimumSize", size(800, 480)),
        ("maximumSize", size(800, 480)),
        ("windowTitle", string("MainWindow")),
    ], [
        widget("QWidget", "centralWidget", children=[tabs]),
        widget("QStatusBar", "statusBar"),
    ])


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = ['<?xml version="1.0" encoding="UTF-8"?>', '<ui version="4.0">', " <class>MainWindow</class>"]
    window().xml(out, 1)
    out += [
        " <customwidgets>",
        "  <customwidget>",
        "   <class>SimLedBtn</class>",
        "   <extends>QPushButton</extends>",
        "   <header>SimLedBtn.h</header>",
        "  </customwidget>",
        " </customwidgets>",
        " <resources/>",
        " <connections/>",
        "</ui>",
    ]
    with open(sys.argv[1], "w", encoding="utf-8") as ui:
        ui.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
