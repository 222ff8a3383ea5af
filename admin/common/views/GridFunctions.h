#pragma once

#include <QString>

class DataGridView;

// Caption or visibility of the grid column bound to a field; no such column: nothing.
void SetColumnCaption(DataGridView* view, const QString& field, const QString& caption);
void SetColumnVisible(DataGridView* view, const QString& field, bool visible);

// Product columns as the kind needs them: kind "02" (exactly) has its own captions and
// hides dose, package and grade; every other kind, the empty one too, uses the general set.
void SetProductColumnCaptions(const QString& kind, DataGridView* view);
