#pragma once

#include <QString>

#include "WebHttp.h"

// The pages and their files, built into the program as Qt resources (":/web").
// The login page and what it loads are open to everyone; every other page
// needs a session: a browser without one is sent to the login page.
class TWebPages
{
public:
    // True when the path names one of the files at all.
    static bool Exists(const QString &path);
    static bool Public(const QString &path);
    static TWebReply Serve(const QString &path, bool loggedIn);
};
