#pragma once

#include <QString>

#include <functional>

class ClientDataSet;

// The region table kept in a file of the operator's own: queried from the server on first use
// and read from the file afterwards. A damaged or foreign file is noted and replaced from the
// server, as on first use; a file that cannot be written only costs the next load a query.
class RegionCache {
public:
    using Note = std::function<void(const QString&)>;

    // note: what the operator should know that stopped nothing (the host's message pane).
    RegionCache(QString file, Note note);

    // Fills target with the regions (with keepOnlyDomestic, only those of China), first row
    // current.
    void load(ClientDataSet* target, bool keepOnlyDomestic) const;

    static QString sql();

private:
    bool loadFile(ClientDataSet& regions) const;
    void saveFile(const ClientDataSet& regions) const;

    QString m_file;
    Note m_note;
};
