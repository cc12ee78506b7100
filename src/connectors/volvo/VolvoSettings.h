#pragma once

#include "VolvoData.h"

// The Volvo GDS settings in T_SETTING row 1 (columns shared with the other
// web-service DMSs); every value bound.
class TVolvoSettingsStore
{
public:
    explicit TVolvoSettingsStore(const QString &connectionName);

    // On an error the record keeps its previous values.
    bool Read(TVOLVO_Data &data, QString *error) const;
    bool Save(const TVOLVO_Data &data, QString *error) const;

    // Texts trimmed; URL and token URL end in "/".
    static TVOLVO_Data Pack(const TVOLVO_Data &entered);

private:
    QString FConnectionName;
};
