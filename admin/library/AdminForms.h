#pragma once

// Registers the library's nine windows with FormLibrary, in menu order.
void RegisterAdminForms();
