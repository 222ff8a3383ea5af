#include "admin/common/server/RegionCache.h"

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/server/SoapCtrl.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

RegionCache::RegionCache(QString file, Note note) : m_file(std::move(file)), m_note(std::move(note))
{
}

QString RegionCache::sql()
{
    return QStringLiteral(
        "select a.*, cast('' as VARCHAR2(100)) as HOLD1, cast('' as VARCHAR2(100)) as HOLD2,"
        " '0' as SELECTED  from BAS_REGION a order by a.REGION_CODE");
}

// False when there is no usable file. A file that does not read back as the region table
// (damaged, cut short, another program's) is only noted: the server has the table.
bool RegionCache::loadFile(ClientDataSet& regions) const
{
    if (!QFileInfo::exists(m_file))
        return false;
    try {
        regions.loadFromFile(m_file);
        // the region table's own columns and those the cache's statement adds
        for (const char* field :
             {"REGION_CODE", "REGION_NAME", "CHINA_FLAG", "HOLD1", "HOLD2", "SELECTED"})
            if (!regions.hasField(QString::fromLatin1(field)))
                throw DataSetError(QStringLiteral("no field %1").arg(QLatin1String(field)));
        return true;
    } catch (const DataSetError&) {
        regions.close();
        m_note(QStringLiteral("地区缓存文件 %1 已损坏或不是本系统的文件，已忽略，"
                              "将从服务器重新读取地区表。")
                   .arg(QDir::toNativeSeparators(m_file)));
        return false;
    }
}

// The regions are already loaded: a file that cannot be written only costs the next
// load a query.
void RegionCache::saveFile(const ClientDataSet& regions) const
{
    try {
        regions.saveToFile(m_file);
    } catch (const DataSetError&) {
        m_note(QStringLiteral("无法写入地区缓存文件 %1，下次仍将从服务器读取地区表；"
                              "请检查该文件夹是否可写。")
                   .arg(QDir::toNativeSeparators(m_file)));
    }
}

void RegionCache::load(ClientDataSet* target, bool keepOnlyDomestic) const
{
    ClientDataSet regions;
    if (!loadFile(regions)) {
        QDir().mkpath(QFileInfo(m_file).absolutePath());
        SoapCtrl->SQLQuery(sql(), 0, 0, &regions, 2);
        saveFile(regions);
    }

    const ClientDataSet::ControlsGuard guard(*target);
    struct GoFirst {
        ClientDataSet& ds;
        ~GoFirst()
        {
            if (ds.active())
                ds.first();
        }
    } goFirst{*target};

    target->copyFrom(regions);
    if (!keepOnlyDomestic)
        return;
    target->first();
    while (!target->eof()) {
        if (target->asString(QStringLiteral("CHINA_FLAG")) == QLatin1String("1"))
            target->next();
        else
            target->deleteCurrent();
    }
}
