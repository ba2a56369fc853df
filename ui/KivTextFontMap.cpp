// The text font's character map, written by the resource generator (tools/) with the
// strip "font.jpg" whose cells it names: generate both again rather than edit this.
// clang-format off
#include "ui/KivFont.h"

namespace {

// Holds, for the character codes from 33 to 255 less three gaps, the recipe by which each is put
// together from cells of a picture strip. A recipe is a list of parts, each giving a cell number,
// a sideways shift and a height, and it ends at a part whose cell is 0, as the lists carry no
// length. KivFont_TextCharMap hands out a table that pairs each recipe with one number for its
// character, and KivFont_TextCellCount gives the highest cell number in use. Lists, table and
// count have to change together.
constexpr KivGlyphPart kG33[] = {{65, 0.0f, 0.13671875f}, {63, 0.0f, -0.3671875f}, {0, 0, 0}};
// The shifts are whole steps of 1/256, so a float holds them exactly: 0.2578125 is 66/256. A
// positive last number lifts the mark and a negative one lowers it, as this raised quote and the
// comma of code 44, at -106/256, show.
constexpr KivGlyphPart kG34[] = {{96, 0.0f, 0.2578125f}, {0, 0, 0}};
constexpr KivGlyphPart kG35[] = {{81, 0.0f, -0.0078125f}, {0, 0, 0}};
constexpr KivGlyphPart kG36[] = {{75, 0.0f, -0.09375f}, {0, 0, 0}};
constexpr KivGlyphPart kG37[] = {{80, 0.0f, -0.0078125f}, {0, 0, 0}};
constexpr KivGlyphPart kG38[] = {{74, 0.0f, -0.0f}, {0, 0, 0}};
constexpr KivGlyphPart kG39[] = {{77, 0.0f, 0.2578125f}, {0, 0, 0}};
constexpr KivGlyphPart kG40[] = {{67, 0.0f, -0.08203125f}, {0, 0, 0}};
constexpr KivGlyphPart kG41[] = {{68, 0.0f, -0.08203125f}, {0, 0, 0}};
constexpr KivGlyphPart kG42[] = {{82, 0.0f, 0.1640625f}, {0, 0, 0}};
constexpr KivGlyphPart kG43[] = {{71, 0.0f, -0.05859375f}, {0, 0, 0}};
constexpr KivGlyphPart kG44[] = {{64, 0.0f, -0.4140625f}, {0, 0, 0}};
constexpr KivGlyphPart kG45[] = {{69, 0.0f, -0.0859375f}, {0, 0, 0}};
// Cell 63 is a plain dot that many recipes share. Here it is the full stop at -92/256; it returns
// in codes 58, 59, 63, 105, 106, 201 and 250, among others, and as the pair over letters with a
// dieresis. Redrawing that cell changes all of them.
constexpr KivGlyphPart kG46[] = {{63, 0.0f, -0.359375f}, {0, 0, 0}};
constexpr KivGlyphPart kG47[] = {{72, 0.0f, -0.05078125f}, {0, 0, 0}};
// The digits take cells 53 to 62 in order, so the cell is the code plus 5: code 48 gives 53 and
// code 57 gives 62. Cell 55 is raised by 2/256 and cell 58 lowered by 2/256; the rest are at zero.
constexpr KivGlyphPart kG48[] = {{53, 0.0f, -0.0f}, {0, 0, 0}};
constexpr KivGlyphPart kG49[] = {{54, 0.0f, 0.0f}, {0, 0, 0}};
constexpr KivGlyphPart kG50[] = {{55, 0.0f, 0.0078125f}, {0, 0, 0}};
constexpr KivGlyphPart kG51[] = {{56, 0.0f, -0.0f}, {0, 0, 0}};
constexpr KivGlyphPart kG52[] = {{57, 0.0f, 0.0f}, {0, 0, 0}};
constexpr KivGlyphPart kG53[] = {{58, 0.0f, -0.0078125f}, {0, 0, 0}};
constexpr KivGlyphPart kG54[] = {{59, 0.0f, -0.0f}, {0, 0, 0}};
constexpr KivGlyphPart kG55[] = {{60, 0.0f, 0.0f}, {0, 0, 0}};
constexpr KivGlyphPart kG56[] = {{61, 0.0f, -0.0f}, {0, 0, 0}};
constexpr KivGlyphPart kG57[] = {{62, 0.0f, -0.0f}, {0, 0, 0}};
constexpr KivGlyphPart kG58[] = {{63, 0.0f, -0.359375f}, {63, 0.0f, 0.04296875f}, {0, 0, 0}};
// The comma keeps the height it has in code 44, and the upper dot the height it has in the colon.
// The dot also goes 6/256 to the right, which the colon's dots do not.
constexpr KivGlyphPart kG59[] = {{64, 0.0f, -0.4140625f}, {63, 0.0234375f, 0.04296875f}, {0, 0, 0}};
constexpr KivGlyphPart kG60[] = {{83, 0.0f, -0.05859375f}, {0, 0, 0}};
// Two hyphen cells make the equals sign. Their heights are -47/256 and 17/256, whose mean is
// -15/256, so the pair is balanced about the height of the plus sign. Moving one bar alone would
// upset that.
constexpr KivGlyphPart kG61[] = {{69, 0.0f, -0.18359375f}, {69, 0.0f, 0.06640625f}, {0, 0, 0}};
constexpr KivGlyphPart kG62[] = {{84, 0.0f, -0.05859375f}, {0, 0, 0}};
// The dot is 9/256 left of the middle and at -94/256, the same height as the dot of code 33 and
// 2/256 lower than the full stop.
constexpr KivGlyphPart kG63[] = {{66, 0.0f, 0.14453125f}, {63, -0.03515625f, -0.3671875f}, {0, 0, 0}};
constexpr KivGlyphPart kG64[] = {{76, 0.0f, -0.12890625f}, {0, 0, 0}};
// Capital letters take cells 1 to 26, the code less 64: code 65 gives cell 1 and code 90 gives
// cell 26. They set the zero height, and apart from codes 74 and 81 they need no shift at all.
constexpr KivGlyphPart kG65[] = {{1, 0.0f, 0.0f}, {0, 0, 0}};
constexpr KivGlyphPart kG66[] = {{2, 0.0f, 0.0f}, {0, 0, 0}};
constexpr KivGlyphPart kG67[] = {{3, 0.0f, 0.0f}, {0, 0, 0}};
constexpr KivGlyphPart kG68[] = {{4, 0.0f, 0.0f}, {0, 0, 0}};
constexpr KivGlyphPart kG69[] = {{5, 0.0f, 0.0f}, {0, 0, 0}};
constexpr KivGlyphPart kG70[] = {{6, 0.0f, 0.0f}, {0, 0, 0}};
constexpr KivGlyphPart kG71[] = {{7, 0.0f, 0.0f}, {0, 0, 0}};
constexpr KivGlyphPart kG72[] = {{8, 0.0f, 0.0f}, {0, 0, 0}};
constexpr KivGlyphPart kG73[] = {{9, 0.0f, 0.0f}, {0, 0, 0}};
constexpr KivGlyphPart kG74[] = {{10, 0.0f, -0.14453125f}, {0, 0, 0}};
constexpr KivGlyphPart kG75[] = {{11, 0.0f, 0.0f}, {0, 0, 0}};
constexpr KivGlyphPart kG76[] = {{12, 0.0f, 0.0f}, {0, 0, 0}};
constexpr KivGlyphPart kG77[] = {{13, 0.0f, 0.0f}, {0, 0, 0}};
constexpr KivGlyphPart kG78[] = {{14, 0.0f, 0.0f}, {0, 0, 0}};
constexpr KivGlyphPart kG79[] = {{15, 0.0f, 0.0f}, {0, 0, 0}};
constexpr KivGlyphPart kG80[] = {{16, 0.0f, 0.0f}, {0, 0, 0}};
constexpr KivGlyphPart kG81[] = {{17, 0.0f, -0.09375f}, {0, 0, 0}};
constexpr KivGlyphPart kG82[] = {{18, 0.0f, 0.0f}, {0, 0, 0}};
constexpr KivGlyphPart kG83[] = {{19, 0.0f, 0.0f}, {0, 0, 0}};
constexpr KivGlyphPart kG84[] = {{20, 0.0f, 0.0f}, {0, 0, 0}};
constexpr KivGlyphPart kG85[] = {{21, 0.0f, 0.0f}, {0, 0, 0}};
constexpr KivGlyphPart kG86[] = {{22, 0.0f, 0.0f}, {0, 0, 0}};
constexpr KivGlyphPart kG87[] = {{23, 0.0f, 0.0f}, {0, 0, 0}};
constexpr KivGlyphPart kG88[] = {{24, 0.0f, 0.0f}, {0, 0, 0}};
constexpr KivGlyphPart kG89[] = {{25, 0.0f, 0.0f}, {0, 0, 0}};
constexpr KivGlyphPart kG90[] = {{26, 0.0f, 0.0f}, {0, 0, 0}};
constexpr KivGlyphPart kG91[] = {{97, 0.0f, -0.08203125f}, {0, 0, 0}};
constexpr KivGlyphPart kG92[] = {{73, 0.0f, -0.05078125f}, {0, 0, 0}};
constexpr KivGlyphPart kG93[] = {{98, 0.0f, -0.08203125f}, {0, 0, 0}};
constexpr KivGlyphPart kG94[] = {{99, 0.0f, 0.2578125f}, {0, 0, 0}};
constexpr KivGlyphPart kG95[] = {{70, 0.0f, -0.546875f}, {0, 0, 0}};
// The accent marks are in the map as characters too. Grave, acute, circumflex and tilde, cells 88,
// 87, 89 and 90, stand at 99/256 when alone, one step below the 100/256 they have over a small
// letter.
constexpr KivGlyphPart kG96[] = {{88, 0.0f, 0.38671875f}, {0, 0, 0}};
// Small letters take cells 27 to 52, the code less 70: code 97 gives cell 27 and code 122 gives
// cell 52. Those with neither a tall stem nor a tail nor a dot share the height -25/256.
constexpr KivGlyphPart kG97[] = {{27, 0.0f, -0.09765625f}, {0, 0, 0}};
constexpr KivGlyphPart kG98[] = {{28, 0.0f, 0.0f}, {0, 0, 0}};
constexpr KivGlyphPart kG99[] = {{29, 0.0f, -0.09765625f}, {0, 0, 0}};
constexpr KivGlyphPart kG100[] = {{30, 0.0f, 0.0f}, {0, 0, 0}};
constexpr KivGlyphPart kG101[] = {{31, 0.0f, -0.09765625f}, {0, 0, 0}};
constexpr KivGlyphPart kG102[] = {{32, 0.0f, 0.0f}, {0, 0, 0}};
// The letters g, p, q and y share -58/256, which is 33/256 below the plain small letters, to leave
// room for the tail. A change to one of the four should be made to all.
constexpr KivGlyphPart kG103[] = {{33, 0.0f, -0.2265625f}, {0, 0, 0}};
constexpr KivGlyphPart kG104[] = {{34, 0.0f, 0.0f}, {0, 0, 0}};
// Cell 35 is the stem without its dot, and the dot is added as a second part. Codes 146 to 149 can
// thus put an accent where the dot would be, and code 245 shows the bare stem.
constexpr KivGlyphPart kG105[] = {{35, 0.0f, -0.11328125f}, {63, 0.0f, 0.34765625f}, {0, 0, 0}};
// The dot is at the same 89/256 as that of i, but 15/256 right of the middle.
constexpr KivGlyphPart kG106[] = {{36, 0.0f, -0.24609375f}, {63, 0.05859375f, 0.34765625f}, {0, 0, 0}};
constexpr KivGlyphPart kG107[] = {{37, 0.0f, 0.0f}, {0, 0, 0}};
// This is the one cell standing alone in its list that is also moved sideways, by 5/256 to the
// right.
constexpr KivGlyphPart kG108[] = {{38, 0.01953125f, 0.0f}, {0, 0, 0}};
constexpr KivGlyphPart kG109[] = {{39, 0.0f, -0.09765625f}, {0, 0, 0}};
constexpr KivGlyphPart kG110[] = {{40, 0.0f, -0.09765625f}, {0, 0, 0}};
constexpr KivGlyphPart kG111[] = {{41, 0.0f, -0.09765625f}, {0, 0, 0}};
constexpr KivGlyphPart kG112[] = {{42, 0.0f, -0.2265625f}, {0, 0, 0}};
constexpr KivGlyphPart kG113[] = {{43, 0.0f, -0.2265625f}, {0, 0, 0}};
constexpr KivGlyphPart kG114[] = {{44, 0.0f, -0.09765625f}, {0, 0, 0}};
constexpr KivGlyphPart kG115[] = {{45, 0.0f, -0.09765625f}, {0, 0, 0}};
constexpr KivGlyphPart kG116[] = {{46, 0.0f, -0.02734375f}, {0, 0, 0}};
constexpr KivGlyphPart kG117[] = {{47, 0.0f, -0.09765625f}, {0, 0, 0}};
constexpr KivGlyphPart kG118[] = {{48, 0.0f, -0.09765625f}, {0, 0, 0}};
constexpr KivGlyphPart kG119[] = {{49, 0.0f, -0.09765625f}, {0, 0, 0}};
constexpr KivGlyphPart kG120[] = {{50, 0.0f, -0.09765625f}, {0, 0, 0}};
constexpr KivGlyphPart kG121[] = {{51, 0.0f, -0.2265625f}, {0, 0, 0}};
constexpr KivGlyphPart kG122[] = {{52, 0.0f, -0.09765625f}, {0, 0, 0}};
constexpr KivGlyphPart kG123[] = {{100, 0.0f, -0.10546875f}, {0, 0, 0}};
constexpr KivGlyphPart kG124[] = {{101, 0.0f, -0.1640625f}, {0, 0, 0}};
constexpr KivGlyphPart kG125[] = {{102, 0.0f, -0.10546875f}, {0, 0, 0}};
constexpr KivGlyphPart kG126[] = {{103, 0.0f, -0.05859375f}, {0, 0, 0}};
// From code 128 the order is that of the Mac OS Roman character set, not Latin-1 or UTF-8, so text
// has to be in that set for its accents to come out right. Code 127 has no list. In this recipe
// the letter's cell comes first and two dots follow, 45/256 to each side and at 155/256.
constexpr KivGlyphPart kG128[] = {{1, 0.0f, 0.0f}, {63, -0.17578125f, 0.60546875f}, {63, 0.17578125f, 0.60546875f}, {0, 0, 0}};
// The ring stands at 171/256 over the capital and at 121/256 over the small letter of code 140,
// higher than the other accents by 16/256 and 21/256.
constexpr KivGlyphPart kG129[] = {{1, 0.0f, 0.0f}, {85, 0.0f, 0.66796875f}, {0, 0, 0}};
constexpr KivGlyphPart kG130[] = {{3, 0.0f, 0.0f}, {91, 0.0f, -0.57421875f}, {0, 0, 0}};
// Accents over a capital are at 155/256 and over a small letter at 100/256, so the same accent
// cell goes 55/256 higher on a capital. Letter and accent are drawn from shared cells, so these
// characters need none of their own.
constexpr KivGlyphPart kG131[] = {{5, 0.0f, 0.0f}, {87, 0.0f, 0.60546875f}, {0, 0, 0}};
constexpr KivGlyphPart kG132[] = {{14, 0.0f, 0.0f}, {90, 0.0f, 0.60546875f}, {0, 0, 0}};
constexpr KivGlyphPart kG133[] = {{15, 0.0f, 0.0f}, {63, -0.17578125f, 0.60546875f}, {63, 0.17578125f, 0.60546875f}, {0, 0, 0}};
constexpr KivGlyphPart kG134[] = {{21, 0.0f, 0.0f}, {63, -0.17578125f, 0.60546875f}, {63, 0.17578125f, 0.60546875f}, {0, 0, 0}};
// Repeats the part of code 97 unchanged, then adds the accent. The list holds its own copy of the
// letter's height, so shifting the letter means changing codes 97 and 135 to 140 alike.
constexpr KivGlyphPart kG135[] = {{27, 0.0f, -0.09765625f}, {87, 0.0f, 0.390625f}, {0, 0, 0}};
constexpr KivGlyphPart kG136[] = {{27, 0.0f, -0.09765625f}, {88, 0.0f, 0.390625f}, {0, 0, 0}};
constexpr KivGlyphPart kG137[] = {{27, 0.0f, -0.09765625f}, {89, 0.0f, 0.390625f}, {0, 0, 0}};
constexpr KivGlyphPart kG138[] = {{27, 0.0f, -0.09765625f}, {63, -0.17578125f, 0.390625f}, {63, 0.17578125f, 0.390625f}, {0, 0, 0}};
constexpr KivGlyphPart kG139[] = {{27, 0.0f, -0.09765625f}, {90, 0.0f, 0.390625f}, {0, 0, 0}};
constexpr KivGlyphPart kG140[] = {{27, 0.0f, -0.09765625f}, {85, 0.0f, 0.47265625f}, {0, 0, 0}};
constexpr KivGlyphPart kG141[] = {{29, 0.0f, -0.09765625f}, {91, 0.0f, -0.57421875f}, {0, 0, 0}};
constexpr KivGlyphPart kG142[] = {{31, 0.0f, -0.09765625f}, {87, 0.0f, 0.390625f}, {0, 0, 0}};
constexpr KivGlyphPart kG143[] = {{31, 0.0f, -0.09765625f}, {88, 0.0f, 0.390625f}, {0, 0, 0}};
constexpr KivGlyphPart kG144[] = {{31, 0.0f, -0.09765625f}, {89, 0.0f, 0.390625f}, {0, 0, 0}};
constexpr KivGlyphPart kG145[] = {{31, 0.0f, -0.09765625f}, {63, -0.17578125f, 0.390625f}, {63, 0.17578125f, 0.390625f}, {0, 0, 0}};
// The accented i starts from the dotless cell 35 at the height it has in code 105. Starting from
// that whole recipe would leave the dot beneath the accent.
constexpr KivGlyphPart kG146[] = {{35, 0.0f, -0.11328125f}, {87, 0.0f, 0.390625f}, {0, 0, 0}};
constexpr KivGlyphPart kG147[] = {{35, 0.0f, -0.11328125f}, {88, 0.0f, 0.390625f}, {0, 0, 0}};
constexpr KivGlyphPart kG148[] = {{35, 0.0f, -0.11328125f}, {89, 0.0f, 0.390625f}, {0, 0, 0}};
constexpr KivGlyphPart kG149[] = {{35, 0.0f, -0.11328125f}, {63, -0.17578125f, 0.390625f}, {63, 0.17578125f, 0.390625f}, {0, 0, 0}};
constexpr KivGlyphPart kG150[] = {{40, 0.0f, -0.09765625f}, {90, 0.0f, 0.390625f}, {0, 0, 0}};
constexpr KivGlyphPart kG151[] = {{41, 0.0f, -0.09765625f}, {87, 0.0f, 0.390625f}, {0, 0, 0}};
constexpr KivGlyphPart kG152[] = {{41, 0.0f, -0.09765625f}, {88, 0.0f, 0.390625f}, {0, 0, 0}};
constexpr KivGlyphPart kG153[] = {{41, 0.0f, -0.09765625f}, {89, 0.0f, 0.390625f}, {0, 0, 0}};
constexpr KivGlyphPart kG154[] = {{41, 0.0f, -0.09765625f}, {63, -0.17578125f, 0.390625f}, {63, 0.17578125f, 0.390625f}, {0, 0, 0}};
constexpr KivGlyphPart kG155[] = {{41, 0.0f, -0.09765625f}, {90, 0.0f, 0.390625f}, {0, 0, 0}};
constexpr KivGlyphPart kG156[] = {{47, 0.0f, -0.09765625f}, {87, 0.0f, 0.390625f}, {0, 0, 0}};
constexpr KivGlyphPart kG157[] = {{47, 0.0f, -0.09765625f}, {88, 0.0f, 0.390625f}, {0, 0, 0}};
constexpr KivGlyphPart kG158[] = {{47, 0.0f, -0.09765625f}, {89, 0.0f, 0.390625f}, {0, 0, 0}};
constexpr KivGlyphPart kG159[] = {{47, 0.0f, -0.09765625f}, {63, -0.17578125f, 0.390625f}, {63, 0.17578125f, 0.390625f}, {0, 0, 0}};
// Codes 160 to 170 need one part each, and their cells serve no other character, except for code
// 161, which borrows the ring.
constexpr KivGlyphPart kG160[] = {{104, 0.0f, -0.0546875f}, {0, 0, 0}};
// The degree sign is the ring of code 129 at 64/256. Code 251, the ring as an accent alone, has
// the same list and the same number in the table.
constexpr KivGlyphPart kG161[] = {{85, 0.0f, 0.25f}, {0, 0, 0}};
constexpr KivGlyphPart kG162[] = {{105, 0.0f, -0.109375f}, {0, 0, 0}};
constexpr KivGlyphPart kG163[] = {{106, 0.0f, 0.0078125f}, {0, 0, 0}};
constexpr KivGlyphPart kG164[] = {{107, 0.0f, -0.046875f}, {0, 0, 0}};
constexpr KivGlyphPart kG165[] = {{79, 0.0f, 0.0078125f}, {0, 0, 0}};
constexpr KivGlyphPart kG166[] = {{108, 0.0f, -0.0546875f}, {0, 0, 0}};
constexpr KivGlyphPart kG167[] = {{92, 0.0f, 0.0078125f}, {0, 0, 0}};
constexpr KivGlyphPart kG168[] = {{109, 0.0f, -0.00390625f}, {0, 0, 0}};
constexpr KivGlyphPart kG169[] = {{78, 0.0f, -0.00390625f}, {0, 0, 0}};
constexpr KivGlyphPart kG170[] = {{110, 0.0f, 0.25f}, {0, 0, 0}};
constexpr KivGlyphPart kG171[] = {{87, 0.0f, 0.38671875f}, {0, 0, 0}};
// The dieresis alone has no cell: it is the two dots as they stand over a small letter. Code that
// walks these lists must therefore not expect a letter's cell in the first part.
constexpr KivGlyphPart kG172[] = {{63, -0.17578125f, 0.390625f}, {63, 0.17578125f, 0.390625f}, {0, 0, 0}};
constexpr KivGlyphPart kG173[] = {{111, 0.0f, -0.05859375f}, {0, 0, 0}};
constexpr KivGlyphPart kG174[] = {{95, 0.0f, -0.03515625f}, {0, 0, 0}};
constexpr KivGlyphPart kG175[] = {{93, 0.0f, 0.0f}, {0, 0, 0}};
constexpr KivGlyphPart kG176[] = {{112, 0.0f, -0.07421875f}, {0, 0, 0}};
constexpr KivGlyphPart kG177[] = {{113, 0.0f, -0.05859375f}, {0, 0, 0}};
constexpr KivGlyphPart kG178[] = {{114, 0.0f, -0.08203125f}, {0, 0, 0}};
constexpr KivGlyphPart kG179[] = {{115, 0.0f, -0.08203125f}, {0, 0, 0}};
constexpr KivGlyphPart kG180[] = {{116, 0.0f, 0.0f}, {0, 0, 0}};
constexpr KivGlyphPart kG181[] = {{117, 0.0f, -0.21875f}, {0, 0, 0}};
constexpr KivGlyphPart kG182[] = {{118, 0.0f, -0.0390625f}, {0, 0, 0}};
constexpr KivGlyphPart kG183[] = {{119, 0.0f, -0.140625f}, {0, 0, 0}};
constexpr KivGlyphPart kG184[] = {{120, 0.0f, -0.140625f}, {0, 0, 0}};
constexpr KivGlyphPart kG185[] = {{121, 0.0f, -0.11328125f}, {0, 0, 0}};
constexpr KivGlyphPart kG186[] = {{122, 0.0f, -0.16015625f}, {0, 0, 0}};
constexpr KivGlyphPart kG187[] = {{123, 0.0f, 0.109375f}, {0, 0, 0}};
constexpr KivGlyphPart kG188[] = {{124, 0.0f, 0.109375f}, {0, 0, 0}};
constexpr KivGlyphPart kG189[] = {{125, 0.0f, 0.0078125f}, {0, 0, 0}};
constexpr KivGlyphPart kG190[] = {{126, 0.0f, -0.11328125f}, {0, 0, 0}};
constexpr KivGlyphPart kG191[] = {{94, 0.0f, -0.1015625f}, {0, 0, 0}};
// The inverted question mark and, in the next list, the inverted exclamation mark have cells of
// their own instead of the upright ones turned over, because a part holds a cell and a shift but
// no rotation.
constexpr KivGlyphPart kG192[] = {{127, 0.0f, -0.21484375f}, {0, 0, 0}};
constexpr KivGlyphPart kG193[] = {{128, 0.0f, -0.203125f}, {0, 0, 0}};
constexpr KivGlyphPart kG194[] = {{129, 0.0f, -0.08203125f}, {0, 0, 0}};
constexpr KivGlyphPart kG195[] = {{86, 0.0f, -0.0f}, {0, 0, 0}};
constexpr KivGlyphPart kG196[] = {{130, 0.0f, -0.14453125f}, {0, 0, 0}};
constexpr KivGlyphPart kG197[] = {{131, 0.0f, -0.05859375f}, {0, 0, 0}};
constexpr KivGlyphPart kG198[] = {{132, 0.0f, -0.00390625f}, {0, 0, 0}};
constexpr KivGlyphPart kG199[] = {{133, 0.0f, -0.08203125f}, {0, 0, 0}};
constexpr KivGlyphPart kG200[] = {{134, 0.0f, -0.08203125f}, {0, 0, 0}};
// The ellipsis is three full stops, 86/256 apart and at the full stop's height. They are listed
// right, left, middle: each shift is counted from the character's middle, not from the part
// before, so the order does not affect where a dot lands.
constexpr KivGlyphPart kG201[] = {{63, 0.3359375f, -0.359375f}, {63, -0.3359375f, -0.359375f}, {63, 0.0f, -0.359375f}, {0, 0, 0}};
// Codes jump from 201 to 203 because 202, the no-break space in Mac OS Roman, has no list; the
// table holds an empty entry for it. The numbers in the list names are codes, so do not close the
// gap.
constexpr KivGlyphPart kG203[] = {{1, 0.0f, 0.0f}, {88, 0.0f, 0.60546875f}, {0, 0, 0}};
constexpr KivGlyphPart kG204[] = {{1, 0.0f, 0.0f}, {90, 0.0f, 0.60546875f}, {0, 0, 0}};
constexpr KivGlyphPart kG205[] = {{15, 0.0f, 0.0f}, {90, 0.0f, 0.60546875f}, {0, 0, 0}};
constexpr KivGlyphPart kG206[] = {{135, 0.0f, -0.046875f}, {0, 0, 0}};
constexpr KivGlyphPart kG207[] = {{136, 0.0f, -0.125f}, {0, 0, 0}};
constexpr KivGlyphPart kG208[] = {{137, 0.0f, -0.1015625f}, {0, 0, 0}};
constexpr KivGlyphPart kG209[] = {{138, 0.0f, -0.1015625f}, {0, 0, 0}};
constexpr KivGlyphPart kG210[] = {{139, 0.0f, 0.234375f}, {0, 0, 0}};
constexpr KivGlyphPart kG211[] = {{140, 0.0f, 0.234375f}, {0, 0, 0}};
constexpr KivGlyphPart kG212[] = {{141, 0.0f, 0.234375f}, {0, 0, 0}};
constexpr KivGlyphPart kG213[] = {{142, 0.0f, 0.234375f}, {0, 0, 0}};
constexpr KivGlyphPart kG214[] = {{143, 0.0f, -0.05859375f}, {0, 0, 0}};
constexpr KivGlyphPart kG215[] = {{144, 0.0f, -0.15234375f}, {0, 0, 0}};
// Mac OS Roman puts small and capital y with dieresis here, away from the other letters of that
// kind. The small letter keeps its tail height of -58/256, and its dots are at 100/256 as over
// other small letters.
constexpr KivGlyphPart kG216[] = {{51, 0.0f, -0.2265625f}, {63, -0.17578125f, 0.390625f}, {63, 0.17578125f, 0.390625f}, {0, 0, 0}};
constexpr KivGlyphPart kG217[] = {{25, 0.0f, 0.0f}, {63, -0.17578125f, 0.60546875f}, {63, 0.17578125f, 0.60546875f}, {0, 0, 0}};
constexpr KivGlyphPart kG218[] = {{145, 0.0f, -0.0f}, {0, 0, 0}};
constexpr KivGlyphPart kG219[] = {{146, 0.0f, -0.0f}, {0, 0, 0}};
constexpr KivGlyphPart kG220[] = {{147, 0.0f, -0.08203125f}, {0, 0, 0}};
constexpr KivGlyphPart kG221[] = {{148, 0.0f, -0.08203125f}, {0, 0, 0}};
// The fi and fl ligatures are one cell each, both at 4/256. Their number in the table is 173/256,
// less than that of f and i together, which is 118/256 plus 64/256.
constexpr KivGlyphPart kG222[] = {{149, 0.0f, 0.015625f}, {0, 0, 0}};
constexpr KivGlyphPart kG223[] = {{150, 0.0f, 0.015625f}, {0, 0, 0}};
constexpr KivGlyphPart kG224[] = {{151, 0.0f, -0.0546875f}, {0, 0, 0}};
constexpr KivGlyphPart kG225[] = {{152, 0.0f, -0.01953125f}, {0, 0, 0}};
constexpr KivGlyphPart kG226[] = {{153, 0.0f, -0.37109375f}, {0, 0, 0}};
constexpr KivGlyphPart kG227[] = {{154, 0.0f, -0.37109375f}, {0, 0, 0}};
constexpr KivGlyphPart kG228[] = {{155, 0.0f, -0.13671875f}, {0, 0, 0}};
constexpr KivGlyphPart kG229[] = {{1, 0.0f, 0.0f}, {89, 0.0f, 0.60546875f}, {0, 0, 0}};
constexpr KivGlyphPart kG230[] = {{5, 0.0f, 0.0f}, {89, 0.0f, 0.60546875f}, {0, 0, 0}};
constexpr KivGlyphPart kG231[] = {{1, 0.0f, 0.0f}, {87, 0.0f, 0.60546875f}, {0, 0, 0}};
constexpr KivGlyphPart kG232[] = {{5, 0.0f, 0.0f}, {63, -0.17578125f, 0.60546875f}, {63, 0.17578125f, 0.60546875f}, {0, 0, 0}};
constexpr KivGlyphPart kG233[] = {{5, 0.0f, 0.0f}, {88, 0.0f, 0.60546875f}, {0, 0, 0}};
constexpr KivGlyphPart kG234[] = {{9, 0.0f, 0.0f}, {87, 0.0f, 0.60546875f}, {0, 0, 0}};
constexpr KivGlyphPart kG235[] = {{9, 0.0f, 0.0f}, {89, 0.0f, 0.60546875f}, {0, 0, 0}};
constexpr KivGlyphPart kG236[] = {{9, 0.0f, 0.0f}, {63, -0.17578125f, 0.60546875f}, {63, 0.17578125f, 0.60546875f}, {0, 0, 0}};
constexpr KivGlyphPart kG237[] = {{9, 0.0f, 0.0f}, {88, 0.0f, 0.60546875f}, {0, 0, 0}};
constexpr KivGlyphPart kG238[] = {{15, 0.0f, 0.0f}, {87, 0.0f, 0.60546875f}, {0, 0, 0}};
constexpr KivGlyphPart kG239[] = {{15, 0.0f, 0.0f}, {89, 0.0f, 0.60546875f}, {0, 0, 0}};
// Code 240 is skipped just before this list, and its entry in the table is empty like those of 127
// and 202.
constexpr KivGlyphPart kG241[] = {{15, 0.0f, 0.0f}, {88, 0.0f, 0.60546875f}, {0, 0, 0}};
constexpr KivGlyphPart kG242[] = {{21, 0.0f, 0.0f}, {87, 0.0f, 0.60546875f}, {0, 0, 0}};
constexpr KivGlyphPart kG243[] = {{21, 0.0f, 0.0f}, {89, 0.0f, 0.60546875f}, {0, 0, 0}};
constexpr KivGlyphPart kG244[] = {{21, 0.0f, 0.0f}, {88, 0.0f, 0.60546875f}, {0, 0, 0}};
constexpr KivGlyphPart kG245[] = {{35, 0.0f, -0.11328125f}, {0, 0, 0}};
constexpr KivGlyphPart kG246[] = {{89, 0.0f, 0.38671875f}, {0, 0, 0}};
constexpr KivGlyphPart kG247[] = {{90, 0.0f, 0.38671875f}, {0, 0, 0}};
constexpr KivGlyphPart kG248[] = {{156, 0.0f, 0.39453125f}, {0, 0, 0}};
constexpr KivGlyphPart kG249[] = {{157, 0.0f, 0.390625f}, {0, 0, 0}};
constexpr KivGlyphPart kG250[] = {{63, 0.0f, 0.390625f}, {0, 0, 0}};
constexpr KivGlyphPart kG251[] = {{85, 0.0f, 0.25f}, {0, 0, 0}};
constexpr KivGlyphPart kG252[] = {{91, 0.0f, -0.51953125f}, {0, 0, 0}};
constexpr KivGlyphPart kG253[] = {{158, 0.0f, 0.38671875f}, {0, 0, 0}};
constexpr KivGlyphPart kG254[] = {{159, 0.0f, -0.51953125f}, {0, 0, 0}};
// Cell 160 is the highest number in any list and the value KivFont_TextCellCount returns. A list
// that names a higher cell needs that count raised.
constexpr KivGlyphPart kG255[] = {{160, 0.0f, 0.38671875f}, {0, 0, 0}};

} // namespace

// Gives the same table on each call: it is static, and the lists it points to last as long as the
// program, so the pointer can be kept and must not be freed. The first entry belongs to code 33,
// so code c is at index c - 33: code 65 is at 32 and code 255 at 222. Codes below 33, the space
// among them, have no entry.
const KivGlyphEntry* KivFont_TextCharMap() {
    // Entries are found by place alone, so one left out or added would shift every later
    // character. The gaps at 127, 202 and 240 hold 0.0f and a null list for that reason, and
    // whoever walks a list has to test for null first. An accented letter repeats the number of
    // its plain letter, as 0.82422 does for codes 65, 128 and 203. Numbers written with five
    // places are rounded steps of 1/256: 0.82422 stands for 211/256, or 0.82421875.
    static const KivGlyphEntry map[kKivFontMapCount] = {
        {0.25f, kG33}, // 33
        {0.3671875f, kG34}, // 34
        {0.7421875f, kG35}, // 35
        {0.54296875f, kG36}, // 36
        {0.96875f, kG37}, // 37
        {0.8125f, kG38}, // 38
        {0.1484375f, kG39}, // 39
        {0.30859375f, kG40}, // 40
        {0.30859375f, kG41}, // 41
        {0.51953125f, kG42}, // 42
        {0.6640625f, kG43}, // 43
        {0.2578125f, kG44}, // 44
        {0.47266f, kG45}, // 45
        {0.2109375f, kG46}, // 46
        {0.40234375f, kG47}, // 47
        {0.60156f, kG48}, // 48
        {0.46875f, kG49}, // 49
        {0.56640625f, kG50}, // 50
        {0.58984375f, kG51}, // 51
        {0.64453125f, kG52}, // 52
        {0.5859375f, kG53}, // 53
        {0.62109375f, kG54}, // 54
        {0.58984375f, kG55}, // 55
        {0.61328125f, kG56}, // 56
        {0.62109375f, kG57}, // 57
        {0.2109375f, kG58}, // 58
        {0.2578125f, kG59}, // 59
        {0.6640625f, kG60}, // 60
        {0.6640625f, kG61}, // 61
        {0.6640625f, kG62}, // 62
        {0.484375f, kG63}, // 63
        {0.96484f, kG64}, // 64
        {0.82422f, kG65}, // 65
        {0.63672f, kG66}, // 66
        {0.66015625f, kG67}, // 67
        {0.7265625f, kG68}, // 68
        {0.5546875f, kG69}, // 69
        {0.546875f, kG70}, // 70
        {0.73828125f, kG71}, // 71
        {0.69140625f, kG72}, // 72
        {0.22265625f, kG73}, // 73
        {0.3359375f, kG74}, // 74
        {0.75390625f, kG75}, // 75
        {0.5546875f, kG76}, // 76
        {0.92188f, kG77}, // 77
        {0.69140625f, kG78}, // 78
        {0.7890625f, kG79}, // 79
        {0.640625f, kG80}, // 80
        {0.7421875f, kG81}, // 81
        {0.69921875f, kG82}, // 82
        {0.61328125f, kG83}, // 83
        {0.7109375f, kG84}, // 84
        {0.66796875f, kG85}, // 85
        {0.8046875f, kG86}, // 86
        {0.96875f, kG87}, // 87
        {0.7734375f, kG88}, // 88
        {0.78515625f, kG89}, // 89
        {0.67578125f, kG90}, // 90
        {0.31640625f, kG91}, // 91
        {0.40234375f, kG92}, // 92
        {0.31640625f, kG93}, // 93
        {0.67578125f, kG94}, // 94
        {0.5390625f, kG95}, // 95
        {0.3125f, kG96}, // 96
        {0.56641f, kG97}, // 97
        {0.625f, kG98}, // 98
        {0.51953125f, kG99}, // 99
        {0.625f, kG100}, // 100
        {0.625f, kG101}, // 101
        {0.4609375f, kG102}, // 102
        {0.625f, kG103}, // 103
        {0.58984375f, kG104}, // 104
        {0.25f, kG105}, // 105
        {0.328125f, kG106}, // 106
        {0.640625f, kG107}, // 107
        {0.20703125f, kG108}, // 108
        {0.82422f, kG109}, // 109
        {0.58984375f, kG110}, // 110
        {0.640625f, kG111}, // 111
        {0.625f, kG112}, // 112
        {0.625f, kG113}, // 113
        {0.44140625f, kG114}, // 114
        {0.53515625f, kG115}, // 115
        {0.48046875f, kG116}, // 116
        {0.58984375f, kG117}, // 117
        {0.66015625f, kG118}, // 118
        {0.89453125f, kG119}, // 119
        {0.65234375f, kG120}, // 120
        {0.66015625f, kG121}, // 121
        {0.52734375f, kG122}, // 122
        {0.453125f, kG123}, // 123
        {0.125f, kG124}, // 124
        {0.453125f, kG125}, // 125
        {0.6640625f, kG126}, // 126
        {0.0f, nullptr}, // 127
        {0.82422f, kG128}, // 128
        {0.82422f, kG129}, // 129
        {0.66015625f, kG130}, // 130
        {0.5546875f, kG131}, // 131
        {0.69140625f, kG132}, // 132
        {0.7890625f, kG133}, // 133
        {0.66796875f, kG134}, // 134
        {0.56641f, kG135}, // 135
        {0.56641f, kG136}, // 136
        {0.56641f, kG137}, // 137
        {0.56641f, kG138}, // 138
        {0.56641f, kG139}, // 139
        {0.56641f, kG140}, // 140
        {0.51953125f, kG141}, // 141
        {0.625f, kG142}, // 142
        {0.625f, kG143}, // 143
        {0.625f, kG144}, // 144
        {0.625f, kG145}, // 145
        {0.25f, kG146}, // 146
        {0.25f, kG147}, // 147
        {0.25f, kG148}, // 148
        {0.25f, kG149}, // 149
        {0.58984375f, kG150}, // 150
        {0.640625f, kG151}, // 151
        {0.640625f, kG152}, // 152
        {0.640625f, kG153}, // 153
        {0.640625f, kG154}, // 154
        {0.640625f, kG155}, // 155
        {0.58984375f, kG156}, // 156
        {0.58984375f, kG157}, // 157
        {0.58984375f, kG158}, // 158
        {0.58984375f, kG159}, // 159
        {0.48046875f, kG160}, // 160
        {0.359375f, kG161}, // 161
        {0.5078125f, kG162}, // 162
        {0.58984375f, kG163}, // 163
        {0.5234375f, kG164}, // 164
        {0.38671875f, kG165}, // 165
        {0.5234375f, kG166}, // 166
        {0.62890625f, kG167}, // 167
        {0.765625f, kG168}, // 168
        {0.765625f, kG169}, // 169
        {0.68359375f, kG170}, // 170
        {0.3125f, kG171}, // 171
        {0.5625f, kG172}, // 172
        {0.6640625f, kG173}, // 173
        {0.96875f, kG174}, // 174
        {0.84375f, kG175}, // 175
        {0.6875f, kG176}, // 176
        {0.6640625f, kG177}, // 177
        {0.6640625f, kG178}, // 178
        {0.6640625f, kG179}, // 179
        {0.7109375f, kG180}, // 180
        {0.66015625f, kG181}, // 181
        {0.5234375f, kG182}, // 182
        {0.65625f, kG183}, // 183
        {0.62109375f, kG184}, // 184
        {0.73046875f, kG185}, // 185
        {0.48828125f, kG186}, // 186
        {0.44921875f, kG187}, // 187
        {0.48828125f, kG188}, // 188
        {0.8359375f, kG189}, // 189
        {0.96875f, kG190}, // 190
        {0.64453125f, kG191}, // 191
        {0.484375f, kG192}, // 192
        {0.2109375f, kG193}, // 193
        {0.6640625f, kG194}, // 194
        {0.46875f, kG195}, // 195
        {0.46875f, kG196}, // 196
        {0.6640625f, kG197}, // 197
        {0.73828125f, kG198}, // 198
        {0.51171875f, kG199}, // 199
        {0.51171875f, kG200}, // 200
        {0.8828125f, kG201}, // 201
        {0.0f, nullptr}, // 202
        {0.82422f, kG203}, // 203
        {0.82422f, kG204}, // 204
        {0.7890625f, kG205}, // 205
        {0.96875f, kG206}, // 206
        {0.96875f, kG207}, // 207
        {0.4296875f, kG208}, // 208
        {0.93359375f, kG209}, // 209
        {0.5f, kG210}, // 210
        {0.5f, kG211}, // 211
        {0.25f, kG212}, // 212
        {0.25f, kG213}, // 213
        {0.6640625f, kG214}, // 214
        {0.42578125f, kG215}, // 215
        {0.66015625f, kG216}, // 216
        {0.78515625f, kG217}, // 217
        {0.60546875f, kG218}, // 218
        {0.6875f, kG219}, // 219
        {0.2734375f, kG220}, // 220
        {0.2734375f, kG221}, // 221
        {0.67578125f, kG222}, // 222
        {0.67578125f, kG223}, // 223
        {0.48046875f, kG224}, // 224
        {0.2109375f, kG225}, // 225
        {0.25f, kG226}, // 226
        {0.5f, kG227}, // 227
        {0.96875f, kG228}, // 228
        {0.82422f, kG229}, // 229
        {0.5546875f, kG230}, // 230
        {0.82422f, kG231}, // 231
        {0.5546875f, kG232}, // 232
        {0.5546875f, kG233}, // 233
        {0.22265625f, kG234}, // 234
        {0.22265625f, kG235}, // 235
        {0.22265625f, kG236}, // 236
        {0.22265625f, kG237}, // 237
        {0.7890625f, kG238}, // 238
        {0.7890625f, kG239}, // 239
        {0.0f, nullptr}, // 240
        {0.7890625f, kG241}, // 241
        {0.66796875f, kG242}, // 242
        {0.66796875f, kG243}, // 243
        {0.66796875f, kG244}, // 244
        {0.25f, kG245}, // 245
        {0.40234375f, kG246}, // 246
        {0.375f, kG247}, // 247
        {0.34375f, kG248}, // 248
        {0.36328125f, kG249}, // 249
        {0.2109375f, kG250}, // 250
        {0.359375f, kG251}, // 251
        {0.25390625f, kG252}, // 252
        {0.421875f, kG253}, // 253
        {0.2421875f, kG254}, // 254
        {0.40234375f, kG255}, // 255
    };
    return map;
}

// Cells are counted from 1, as 0 ends a list, so 160 is both the number of cells and the last
// cell's number. Each cell from 1 to 160 appears in at least one list.
int32_t KivFont_TextCellCount() {
    return 160;
}
// clang-format on
