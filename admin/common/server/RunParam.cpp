/*
 * Defines the single RunParam object that the whole program shares.
 */
#include "admin/common/server/RunParam.h"

TRunParam RunParam;
