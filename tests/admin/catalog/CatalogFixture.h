#pragma once

#include "tests/support/WindowFixture.h"

// The drug-store tests over two hospitals and a pharmacy with stores and users, a hospital
// without stores, an organisation and a store whose ids hold a quote, and users that are
// disabled, deleted or of another organisation (see WindowFixture).
class CatalogFixture : public WindowFixture {
protected:
    CatalogFixture();
};
