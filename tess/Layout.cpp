/*
 * Turns a list of short text entries into pixel positions for a panel. Each entry is parsed first
 * and dropped if it names an unknown parameter; the survivors fix the column count, and a second
 * pass walks them over the grid row by row. The walk shares a column, a running top and a row
 * height between its small lambdas, so the order in which they are called matters. The total size
 * follows from where the walk ends.
 */
#include "Layout.h"

namespace tess
{
ControlEntry parseEntry (const juce::String& text)
{
    ControlEntry entry;
    using Kind = ControlEntry::Kind;
    if (text.startsWith ("#"))
    {
        entry.kind = Kind::heading;
        entry.text = text.substring (1);
    }
    else if (text.startsWith ("!"))
    {
        entry.kind = Kind::power;
        entry.id = text.substring (1);
    }
    else if (text == "_")
    {
        // Only the exact text "_" is a spacer; "_gain" falls through to the control branch.
        entry.kind = Kind::spacer;
    }
    else if (text.startsWith ("*"))
    {
        // "*Reset:a,b" gives the caption "Reset" and the IDs a and b. Without a colon the whole
        // rest is the caption and the ID list stays empty.
        entry.kind = Kind::reset;
        entry.text = text.substring (1).upToFirstOccurrenceOf (":", false, false);
        entry.resetIds = juce::StringArray::fromTokens (text.fromFirstOccurrenceOf (":", false, false), ",", {});
    }
    else
    {
        // "[|cut>res]" opens and closes a group, has the mark '|', the ID "cut" and the companion
        // "res". The brackets must come off first, or the mark would not be in front.
        auto rest = text;
        if (rest.startsWith ("["))
        {
            entry.opensGroup = true;
            rest = rest.substring (1);
        }
        if (text.endsWith ("]"))
        {
            entry.closesGroup = true;
            rest = rest.dropLastCharacters (1);
        }
        // One mark at most: a second one is simply part of the ID.
        if (rest.isNotEmpty() && juce::String ("=~|?").containsChar (rest[0]))
        {
            entry.mark = rest[0];
            rest = rest.substring (1);
        }
        entry.id = rest.upToFirstOccurrenceOf (">", false, false);
        entry.companionId = rest.fromFirstOccurrenceOf (">", false, false);
    }
    return entry;
}

namespace
{
// The first parameter an entry names that isKnown() does not know, or an empty string.
juce::String unknownIdOf (const ControlEntry& entry, const std::function<bool (const juce::String&)>& isKnown)
{
    switch (entry.kind)
    {
        case ControlEntry::Kind::power:
            return isKnown (entry.id) ? juce::String() : entry.id;
        case ControlEntry::Kind::control:
            // The main ID is tested first, so an entry with two unknown IDs reports just that one.
            if (! isKnown (entry.id))
                return entry.id;
            return entry.companionId.isEmpty() || isKnown (entry.companionId) ? juce::String() : entry.companionId;
        case ControlEntry::Kind::heading:
        case ControlEntry::Kind::spacer:
        case ControlEntry::Kind::reset:
            break;
    }
    return {};
}
} // namespace

PanelLayout layOutControls (const juce::StringArray& entries, const std::function<bool (const juce::String&)>& isKnown)
{
    using Kind = ControlEntry::Kind;
    PanelLayout layout;

    std::vector<ControlEntry> parsed;
    for (const auto& text : entries)
    {
        auto entry = parseEntry (text);
        if (const auto unknown = unknownIdOf (entry, isKnown); unknown.isNotEmpty())
            layout.unknownIds.push_back (unknown);
        else
            parsed.push_back (std::move (entry));
    }

    // Spacers and reset buttons take a cell too and count here. Seven such entries give 5 columns,
    // none gives 1.
    int cellEntries = 0;
    for (const auto& entry : parsed)
        if (entry.kind != Kind::heading && entry.kind != Kind::power)
            ++cellEntries;
    layout.columns = juce::jlimit (1, grid::kMaxColumns, cellEntries);

    // The grid walk: c is the column, top the running top of the current row and
    // rowHeight that row's height, which a tall cell raises.
    int c = 0;
    int top = 0;
    int rowHeight = grid::kRowHeight;
    bool groupOpen = false;

    auto endRow = [&]
    {
        top += rowHeight;
        c = 0;
        rowHeight = grid::kRowHeight;
    };
    auto nextCell = [&]
    {
        // Wrapping as soon as a row is full keeps c below the column count, so c > 0 later means a
        // partly filled row.
        if (++c == layout.columns)
            endRow();
    };
    // The returned reference points into the vector and holds only until the next cell is added.
    auto addCell = [&] (const ControlEntry& entry) -> PanelLayout::Cell&
    {
        PanelLayout::Cell cell;
        cell.entry = entry;
        cell.x = c * grid::kColumnWidth;
        cell.y = top;
        layout.cells.push_back (std::move (cell));
        return layout.cells.back();
    };

    for (const auto& entry : parsed)
    {
        switch (entry.kind)
        {
            case Kind::heading:
                // Headings never share a row with controls.
                if (c > 0)
                    endRow();
                // A heading that opens the list sits at 0. After it and one normal row top is 30 +
                // 126 = 156, so the next heading lands at 166.
                if (top > 0 || ! layout.sections.empty())
                    top += grid::kSectionGap;
                layout.sections.push_back ({ entry.text, top });
                top += grid::kSectionHeight;
                break;

            case Kind::power:
                layout.powerId = entry.id; // a later "!" entry replaces an earlier one
                break;

            case Kind::spacer:
                nextCell();
                break;

            case Kind::reset:
                // A reset cell is not marked as grouped, even between the brackets of a group.
                addCell (entry);
                nextCell();
                break;

            case Kind::control:
            {
                // Taken before addCell(), the size is the index the new cell will get.
                const int index = (int) layout.cells.size();
                if (entry.opensGroup)
                {
                    groupOpen = true;
                    layout.groups.emplace_back (index, index);
                }

                auto& cell = addCell (entry);
                if (groupOpen)
                {
                    cell.grouped = true;
                    // The group's end follows each control in it, the closing one included, so
                    // "[a]" alone gives a pair of equal indices.
                    layout.groups.back().second = index;
                    if (entry.closesGroup)
                        groupOpen = false;
                }

                if (entry.mark == '|')
                {
                    // This must happen before nextCell(), which may end the row and use up
                    // rowHeight.
                    cell.height = grid::kTallCellHeight;
                    rowHeight = grid::kTallRowHeight;
                }
                nextCell();
                break;
            }
        }
    }
    if (c > 0)
        top += rowHeight; // the last, partly filled row counts in full

    layout.width = grid::width (layout.columns);
    // One normal row needs 126 + 48 + 8 = 182 and is raised to 220; two rows need 308, or 315 with
    // a group.
    layout.height = juce::jmax (grid::kMinHeight, top + grid::kHeaderHeight + grid::kBottomMargin
                                                      + (layout.groups.empty() ? 0 : grid::kGroupMargin));
    return layout;
}
} // namespace tess
