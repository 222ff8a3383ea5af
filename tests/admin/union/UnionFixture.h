#pragma once

#include "tests/support/WindowFixture.h"

// The group window's tests over a small group tree, organisations, member types, products and
// a stored review rule (see WindowFixture).
class UnionFixture : public WindowFixture {
protected:
    UnionFixture();
};
