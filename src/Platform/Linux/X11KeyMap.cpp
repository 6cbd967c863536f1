#include "X11KeyMap.h"

#include <X11/X.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <array>

namespace {
struct Key {
    quint32 keyCode;     // macOS virtual key code
    int evdev;           // Linux input code
    unsigned long sym;   // keysym on a US layout
};

constexpr std::array keys{
    // letters
    Key{0, 30, XK_a}, Key{1, 31, XK_s}, Key{2, 32, XK_d}, Key{3, 33, XK_f}, Key{4, 35, XK_h},
    Key{5, 34, XK_g}, Key{6, 44, XK_z}, Key{7, 45, XK_x}, Key{8, 46, XK_c}, Key{9, 47, XK_v},
    Key{11, 48, XK_b}, Key{12, 16, XK_q}, Key{13, 17, XK_w}, Key{14, 18, XK_e}, Key{15, 19, XK_r},
    Key{16, 21, XK_y}, Key{17, 20, XK_t}, Key{31, 24, XK_o}, Key{32, 22, XK_u}, Key{34, 23, XK_i},
    Key{35, 25, XK_p}, Key{37, 38, XK_l}, Key{38, 36, XK_j}, Key{40, 37, XK_k}, Key{45, 49, XK_n},
    Key{46, 50, XK_m},
    // digits
    Key{18, 2, XK_1}, Key{19, 3, XK_2}, Key{20, 4, XK_3}, Key{21, 5, XK_4}, Key{22, 7, XK_6},
    Key{23, 6, XK_5}, Key{25, 10, XK_9}, Key{26, 8, XK_7}, Key{28, 9, XK_8}, Key{29, 11, XK_0},
    // punctuation
    Key{24, 13, XK_equal}, Key{27, 12, XK_minus}, Key{30, 27, XK_bracketright}, Key{33, 26, XK_bracketleft},
    Key{39, 40, XK_apostrophe}, Key{41, 39, XK_semicolon}, Key{42, 43, XK_backslash}, Key{43, 51, XK_comma},
    Key{44, 53, XK_slash}, Key{47, 52, XK_period}, Key{50, 41, XK_grave}, Key{10, 86, XK_less},
    // editing
    Key{36, 28, XK_Return}, Key{48, 15, XK_Tab}, Key{49, 57, XK_space}, Key{51, 14, XK_BackSpace},
    Key{53, 1, XK_Escape}, Key{117, 111, XK_Delete}, Key{114, 110, XK_Insert},
    // modifier keys
    Key{54, 126, XK_Super_R}, Key{55, 125, XK_Super_L}, Key{56, 42, XK_Shift_L}, Key{57, 58, XK_Caps_Lock},
    Key{58, 56, XK_Alt_L}, Key{59, 29, XK_Control_L}, Key{60, 54, XK_Shift_R}, Key{61, 100, XK_Alt_R},
    Key{62, 97, XK_Control_R},
    // function keys
    Key{122, 59, XK_F1}, Key{120, 60, XK_F2}, Key{99, 61, XK_F3}, Key{118, 62, XK_F4}, Key{96, 63, XK_F5},
    Key{97, 64, XK_F6}, Key{98, 65, XK_F7}, Key{100, 66, XK_F8}, Key{101, 67, XK_F9}, Key{109, 68, XK_F10},
    Key{103, 87, XK_F11}, Key{111, 88, XK_F12}, Key{105, 183, XK_F13}, Key{107, 184, XK_F14},
    Key{113, 185, XK_F15}, Key{106, 186, XK_F16}, Key{64, 187, XK_F17}, Key{79, 188, XK_F18},
    Key{80, 189, XK_F19}, Key{90, 190, XK_F20},
    // navigation
    Key{115, 102, XK_Home}, Key{119, 107, XK_End}, Key{116, 104, XK_Prior}, Key{121, 109, XK_Next},
    Key{123, 105, XK_Left}, Key{124, 106, XK_Right}, Key{125, 108, XK_Down}, Key{126, 103, XK_Up},
    // keypad
    Key{65, 83, XK_KP_Decimal}, Key{67, 55, XK_KP_Multiply}, Key{69, 78, XK_KP_Add}, Key{71, 69, XK_Num_Lock},
    Key{75, 98, XK_KP_Divide}, Key{76, 96, XK_KP_Enter}, Key{78, 74, XK_KP_Subtract}, Key{81, 117, XK_KP_Equal},
    Key{82, 82, XK_KP_0}, Key{83, 79, XK_KP_1}, Key{84, 80, XK_KP_2}, Key{85, 81, XK_KP_3}, Key{86, 75, XK_KP_4},
    Key{87, 76, XK_KP_5}, Key{88, 77, XK_KP_6}, Key{89, 71, XK_KP_7}, Key{91, 72, XK_KP_8}, Key{92, 73, XK_KP_9},
};

const Key* find(quint32 keyCode)
{
    for (const Key& key : keys) {
        if (key.keyCode == keyCode)
            return &key;
    }
    return nullptr;
}
} // namespace

std::optional<int> X11KeyMap::evdevCode(quint32 keyCode)
{
    if (const Key* key = find(keyCode))
        return key->evdev;
    return std::nullopt;
}

std::optional<unsigned long> X11KeyMap::keysym(quint32 keyCode)
{
    if (const Key* key = find(keyCode))
        return key->sym;
    return std::nullopt;
}

bool X11KeyMap::usesEvdevKeycodes(_XDisplay* display)
{
    return XKeysymToKeycode(display, XK_space) == 57 + 8;
}

std::optional<quint32> X11KeyMap::keyCodeForEvdev(int evdevCode)
{
    for (const Key& key : keys) {
        if (key.evdev == evdevCode)
            return key.keyCode;
    }
    return std::nullopt;
}

std::optional<quint32> X11KeyMap::keyCodeForKeysym(unsigned long keysym)
{
    // Shift turns a letter's keysym into its capital; the table holds the small letters.
    if (keysym >= XK_A && keysym <= XK_Z)
        keysym += XK_a - XK_A;
    for (const Key& key : keys) {
        if (key.sym == keysym)
            return key.keyCode;
    }
    return std::nullopt;
}

unsigned int X11KeyMap::xModifiers(quint32 carbonModifiers, unsigned int altMask, unsigned int superMask)
{
    unsigned int state = 0;
    if (carbonModifiers & 0x100)
        state |= superMask;
    if (carbonModifiers & 0x200)
        state |= ShiftMask;
    if (carbonModifiers & 0x800)
        state |= altMask;
    if (carbonModifiers & 0x1000)
        state |= ControlMask;
    return state;
}
