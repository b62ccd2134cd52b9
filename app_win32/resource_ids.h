#pragma once
// Resources of the window program (lexomir.rc). Plain defines: windres reads this file too.
#define kIconResource 1
#define kBannerResource 101
#define kEngineResource 102
// Skins 1 to 25 are resources kSkinResourceBase + n.
#define kSkinResourceBase 200
