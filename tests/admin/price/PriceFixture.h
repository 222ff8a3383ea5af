#pragma once

#include "tests/support/WindowFixture.h"

// The quote window's tests over two groups of the signed-in user, sellers with and without
// price types, products with and without a live price row (see WindowFixture).
class PriceFixture : public WindowFixture {
protected:
    PriceFixture();
};
