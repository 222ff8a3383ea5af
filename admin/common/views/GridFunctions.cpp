/*
 * Changes captions and visibility of grid columns found by field, ignoring a null view or an
 * absent field. SetProductColumnCaptions walks one table and sends each entry to one of the two
 * helpers.
 */
#include "admin/common/views/GridFunctions.h"

#include "admin/common/views/DataGridView.h"

namespace {

struct ProductColumn {
    const char* field;
    const char* captionFor02; // nullptr: hidden for kind "02"
    const char* captionOther; // nullptr: shown, caption unchanged
};

// Row order matters: SPEC and FULL_SPEC are set in this order.
constexpr ProductColumn kProductColumns[] = {
    {"PRODUCT_NAME", "品 名", "通用名"},    {"TRADE_NAME", "产 地", "商品名"},
    {"DOSE_NAME", nullptr, nullptr},        {"FACTORY_NAME", "厂家", "生产企业"},
    {"FULL_SPEC", "规 格", "规格包装"},     {"SPEC", "规 格", "规格"},
    {"WRAP_NAME", nullptr, nullptr},        {"PRODUCT_LEVEL", nullptr, nullptr},
    {"COST_PRICE", "十克零售价", "成本价"}, {"HIT_PRICE", "批发价", "成交价"},
};

} // namespace

void SetColumnCaption(DataGridView* view, const QString& field, const QString& caption)
{
    if (view && view->columnByField(field) >= 0)
        view->setColumnCaption(field, caption);
}

void SetColumnVisible(DataGridView* view, const QString& field, bool visible)
{
    if (view && view->columnByField(field) >= 0)
        view->setColumnVisible(field, visible);
}

void SetProductColumnCaptions(const QString& kind, DataGridView* view)
{
    const bool kind02 = kind == QLatin1String("02");
    for (const ProductColumn& c : kProductColumns) {
        const QString field = QString::fromLatin1(c.field);
        // An entry without a "02" caption only switches visibility. DOSE_NAME is hidden for "02"
        // and shown for any other kind, so a later call with another kind brings it back;
        // COST_PRICE stays as visible as it was and only changes its caption.
        const bool showOnly = c.captionFor02 == nullptr;
        if (showOnly)
            SetColumnVisible(view, field, !kind02);
        else
            SetColumnCaption(view, field,
                             QString::fromUtf8(kind02 ? c.captionFor02 : c.captionOther));
    }
}
