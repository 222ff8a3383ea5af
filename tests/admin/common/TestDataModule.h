#pragma once

#include "admin/common/look/DataModule.h"

// The library creates Data_Module when it loads; a test binary built before that exists
// creates it here.
inline TData_Module& TestDataModule()
{
    if (!Data_Module)
        Data_Module = new TData_Module;
    return *Data_Module;
}
