// Engine-internal: finding the game's font files. On the desktop fontconfig finds the
// Debian packages' faces (FontDiscovery.cpp); the page's data carries its own cut-down
// copies under /fonts (FontDiscoveryPage.cpp). Both answer Font::FindFace. Only
// src/platform/ui/Font*.cpp include this.
#pragma once

namespace platform::ui {

// A face the game needs: its family and the Debian package that installs it.
struct FaceName {
    const char* family;
    const char* package;
};
inline constexpr FaceName kLatin{"DejaVu Sans", "fonts-dejavu-core"};
inline constexpr FaceName kCjk{"WenQuanYi Micro Hei", "fonts-wqy-microhei"};

// Every face is looked up once and remembered (FindFace), so fontconfig's
// configuration and caches (a few hundred KB) are handed back once the font has its
// faces; a later lookup of another family starts it again. Nothing in the page.
void CloseFontconfig();

}  // namespace platform::ui
