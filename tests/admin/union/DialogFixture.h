#pragma once

#include "tests/support/WindowFixture.h"

// Rows every dialog test starts from: six regions, seven organisations (one disabled, one
// with a quote in its name), two groups, their member types and members.
const char* DialogFixtureSql();

// The group dialogs' tests over those rows (see WindowFixture).
class DialogFixture : public WindowFixture {
protected:
    DialogFixture() : WindowFixture(DialogFixtureSql()) { }
};
