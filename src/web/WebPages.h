#pragma once

#include <QString>

#include "WebHttp.h"

// The pages and their files, built into the program as Qt resources (":/web").
// The login page and what it loads are open to everyone; every other page
// needs a session: a browser without one is sent to the login page.
class TWebPages
{
public:
    // Chart.js as the system's package installs it: served from this one
    // fixed file, never from a path the request names. Missing when the
    // package is; the reports page then shows its table without the chart.
    static constexpr const char *CHART_LIBRARY_PATH = "/lib/chart.js";
    static constexpr const char *CHART_LIBRARY_FILE = "/usr/share/javascript/chart.js/chart.min.js";

    // True when the path names one of the files at all.
    static bool Exists(const QString &path);
    static bool Public(const QString &path);
    static TWebReply Serve(const QString &path, bool loggedIn);
};
