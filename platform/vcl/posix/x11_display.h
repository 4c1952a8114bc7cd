// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The connection to the X server and what every window of the program
// shares: the screen's visual and colours, the atoms, the cursors and the
// fonts. Texts are Windows-1252 bytes; a font converts them when it measures
// or draws them (UTF-8 for Xft, ISO 8859-1 look-alikes for a core font).

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/vcl/graphics.h"
#include "platform/vcl/posix/x11_library.h"

namespace stowix::xlib {

class TXDisplay;

// One font: Xft's anti-aliased text where libXft is loaded and fontconfig
// finds a font, else a core font of the server.
class TXFont {
public:
    TXFont(TXDisplay& display, XftFont* xft, XFontStruct* core) : display_(display), xft_(xft), core_(core) {}
    ~TXFont();
    TXFont(const TXFont&) = delete;
    TXFont& operator=(const TXFont&) = delete;

    bool IsXft() const { return xft_ != nullptr; }
    int Ascent() const;
    // From one line's top to the next one's.
    int LineHeight() const;
    int Width(std::string_view text) const;

    XftFont* Xft() const { return xft_; }
    XFontStruct* Core() const { return core_; }
    // What this font draws for the text: UTF-8 for Xft, ISO 8859-1 bytes
    // for a core font.
    std::string Encode(std::string_view text) const;
    // The same for a UTF-8 text that holds no control character (a
    // licence, licence_text.h): as it is for Xft, ISO 8859-1 look-alikes
    // ("?" for the characters they lack) for a core font.
    std::string EncodeUtf8(std::string_view utf8) const;
    int WidthUtf8(std::string_view utf8) const;
    // The width of a text already encoded for this font.
    int EncodedWidth(const std::string& encoded) const;

private:
    TXDisplay& display_;
    XftFont* xft_;
    XFontStruct* core_;
};

class TXDisplay {
public:
    // Null when no X library loads or no server answers at DISPLAY.
    static std::unique_ptr<TXDisplay> Open();
    ~TXDisplay();
    TXDisplay(const TXDisplay&) = delete;
    TXDisplay& operator=(const TXDisplay&) = delete;

    const TXlib& X() const { return libs_->X; }
    const TXft* Xft() const { return libs_->Xft.get(); }
    Display* Dpy() const { return dpy_; }
    int Screen() const { return screen_; }
    Window Root() const { return root_; }
    Visual* Vis() const { return visual_; }
    Colormap Cmap() const { return cmap_; }
    // The monitor a window is centred on: the first that Xinerama names
    // (the primary one), else the whole screen.
    struct TArea {
        int X, Y, W, H;
    };
    TArea Monitor() const;

    Atom Intern(const char* name);
    unsigned long Pixel(TRGB c);
    // Null without Xft.
    const XftColor* XftColorOf(TRGB c);
    Cursor WaitCursor() const { return wait_; }

    // The dialog's font ("MS Sans Serif" 8 pt at 96 dpi, 11 pixels) and
    // the bold one for the marks of message box icons.
    TXFont& DialogFont() const { return *dialogFont_; }
    TXFont& MarkFont() const { return *markFont_; }

private:
    TXDisplay(std::unique_ptr<TXLibraries> libs, Display* dpy);
    std::unique_ptr<TXFont> OpenFont(const char* xftName, std::initializer_list<const char*> coreNames);

    std::unique_ptr<TXLibraries> libs_;
    Display* dpy_;
    int screen_;
    Window root_;
    Visual* visual_;
    Colormap cmap_;
    Cursor wait_ = kNone;
    std::map<std::string, Atom> atoms_;
    std::map<uint32_t, unsigned long> pixels_;
    std::map<uint32_t, XftColor> xftColors_;
    std::unique_ptr<TXFont> dialogFont_;
    std::unique_ptr<TXFont> markFont_;
};

}  // namespace stowix::xlib
