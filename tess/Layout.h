#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <utility>
#include <vector>

namespace tess
{
// The panel's fixed grid, in pixels. Every position in the panel is derived from these.
namespace grid
{
constexpr int kLeftPanelWidth = 190; // the logo's strip; the control grid starts right of it
constexpr int kHeaderHeight = 48;    // title, latency readout and power button
constexpr int kColumnWidth = 104;
constexpr int kMeterStripWidth = 70; // the level meter's strip at the right edge
constexpr int kMaxColumns = 5;

// Rows: a cell leaves a 4 px gap to the next row; a tall cell ("|") makes its row taller.
constexpr int kRowHeight = 126;
constexpr int kTallRowHeight = 210;
constexpr int kRowGap = 4;
constexpr int kCellHeight = kRowHeight - kRowGap;
constexpr int kTallCellHeight = kTallRowHeight - kRowGap;

// A heading takes 30 px and keeps 10 px from whatever comes before it.
constexpr int kSectionGap = 10;
constexpr int kSectionHeight = 30;

// The panel is the grid plus the left panel and the meter strip wide, and the grid plus
// the header and a bottom margin high (7 px more under framed groups), at least 220 px.
constexpr int kBottomMargin = 8;
constexpr int kGroupMargin = 7;
constexpr int kMinHeight = 220;

constexpr int kLabelHeight = 18; // a control's name above its body
constexpr int kCellInset = 6;    // combo boxes, buttons and section headings keep this from the cell edge

constexpr int width (int columns) { return kLeftPanelWidth + columns * kColumnWidth + kMeterStripWidth; }
} // namespace grid

// One entry of the control list, taken apart.
struct ControlEntry
{
    enum class Kind
    {
        heading, // "#Text"
        power,   // "!id"
        spacer,  // "_"
        reset,   // "*Caption:id,id"
        control  // ["["][mark]id[">"companion]["]"]
    };

    Kind kind = Kind::control;
    juce::String text;        // heading text, or a reset button's caption
    juce::String id;          // the parameter of a power or control entry
    juce::String companionId; // after ">", empty without
    juce::StringArray resetIds;
    juce::juce_wchar mark = 0; // one of "=~|?", or 0
    bool opensGroup = false;
    bool closesGroup = false;
};

ControlEntry parseEntry (const juce::String& text);

struct Section
{
    juce::String title;
    int y = 0; // top of the heading relative to the grid origin
};

// Where a control list puts everything, before any component exists.
struct PanelLayout
{
    struct Cell
    {
        ControlEntry entry; // a reset or control entry
        int x = 0;          // left edge relative to the grid origin (column × column width)
        int y = 0;          // top edge relative to the grid origin
        int height = grid::kCellHeight;
        bool grouped = false;
    };

    std::vector<Cell> cells;  // one per control and reset entry, in list order
    juce::String powerId;     // the last "!" entry's parameter; empty without one
    std::vector<Section> sections;
    std::vector<std::pair<int, int>> groups; // indices in cells of each group's first and last control
    std::vector<juce::String> unknownIds;    // parameters named by entries that were left out
    int columns = 1;
    int width = 0;
    int height = 0;
};

// Walks the control list over the grid. An entry that names a parameter for which
// isKnown() is false (directly, after "!" or after ">") is left out as if it were not
// there; a reset button's IDs are checked only when it is clicked.
PanelLayout layOutControls (const juce::StringArray& entries,
                            const std::function<bool (const juce::String& id)>& isKnown);
} // namespace tess
