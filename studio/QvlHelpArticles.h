// The Help menu's articles: each a title and its whole text (a yellow heading, then the
// body), in the order the menu lists them.
#pragma once

#include <cstdint>
#include <span>

struct QvlHelpArticle {
    int32_t section; // 1..4, 0 for the information articles that are always shown
    const char* title;
    const char* text;
};

struct QvlHelpSection {
    const char* label;
    const char* help;
};

std::span<const QvlHelpSection> QvlHelpSections();
std::span<const QvlHelpArticle> QvlHelpArticles();
