/*
 * Prepares the workbench library for unattended benchmarks by setting its server address, with the
 * session token inside, and by replacing its message box handler with one that ends the process.
 */
#include "bench/LibraryBench.h"

#include "admin/common/forms/MessageBoxes.h"
#include "admin/common/look/DataModule.h"
#include "admin/common/server/SoapCtrl.h"

#include <cstdio>
#include <cstdlib>

namespace travo::bench {

void pointLibraryAt(const std::string& url, const std::string& token)
{
    if (!Data_Module)
        Data_Module = new TData_Module;
    const std::string scheme = "http://";
    std::string address = url;
    if (address.rfind(scheme, 0) == 0)
        address.insert(scheme.size(), ":" + token + "@");
    SoapCtrl->SetServletURL(QString::fromStdString(address), QStringLiteral("VelmoraSelectServlet"),
                            QStringLiteral("VelmoraServlet"), QStringLiteral("VelmoraServlet"));
}

void failOnMessageBoxes()
{
    SetMessageHandler([](const MessageRequest& box) {
        std::fprintf(stderr, "benchmark stopped: the library showed the box \"%s\": %s\n",
                     box.title.toUtf8().constData(), box.text.toUtf8().constData());
        std::fflush(stderr);
        // Ends at once without running destructors or exit handlers, so the text is flushed
        // beforehand.
        std::_Exit(1);
        return false;
    });
}

} // namespace travo::bench
