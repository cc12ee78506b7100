#pragma once

#include <memory>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include "BusMaster.h"
#include "ConnectorRouter.h"
#include "FreePort.h"
#include "IniFile.h"
#include "KmxBus.h"
#include "NetworkRelease.h"
#include "NetworkUnits.h"
#include "Software.h"
#include "UnitEmulator.h"
#include "UnitLink.h"
#include "XmlTestEnv.h"

// The network units of one system on 127.0.0.1 with their release questions
// going through a router, and one emulated unit. A connector registers with
// Router() and attaches to Units(); Start() then opens the link and lets the
// unit report in.
class TUnitRig
{
public:
    TUnitRig(TXmlTestEnv &env, TSoftware software)
        : FPort(FreePort())
    {
        const TIniFile ini = env.Ini();
        ini.WriteString(QStringLiteral("NETWORK"), QStringLiteral("UDP"), QString::number(FPort));
        ini.WriteString(QStringLiteral("NETWORK"), QStringLiteral("Broadcast"), QStringLiteral("127.0.0.1"));
        FUnits = std::make_unique<TNetworkUnits>(env.Context(), env.Connection());
        FUnits->Link().SetBindAddress(QHostAddress::LocalHost);
        FUnits->ReadConfiguration();
        FUnits->SetSoftware(software);
        FUnits->SetDispatcher(&FRouter);
        FRouter.SetSinks(nullptr, &FUnits->Release());
    }

    TConnectorRouter &Router() { return FRouter; }
    TNetworkUnits &Units() { return *FUnits; }
    TUnitEmulator &Unit() { return FUnit; }

    // False when no port was free, the link did not come up or the unit's
    // report was not answered; the answer to the report is dropped.
    bool Start(const QString &unitName)
    {
        if (FPort == 0)
            return false;
        FUnit.SetServerPort(FPort);
        if (!FUnit.Listen(FPort))
            return false;
        FUnits->SetUdpActive(true);
        if (!QTest::qWaitFor([this] { return FUnits->Link().ServerIP() == QLatin1String("127.0.0.1"); }, 5000))
            return false;
        if (!FUnit.SendReport(unitName) || !QTest::qWaitFor([this] { return FUnit.Telegrams().size() == 1; }, 5000))
            return false;
        FUnit.ClearTelegrams();
        return true;
    }

private:
    quint16 FPort = 0;
    TConnectorRouter FRouter;
    std::unique_ptr<TNetworkUnits> FUnits;
    TUnitEmulator FUnit;
};

// The emulated bus with KMX III controller '2' whose point 2 shows the given
// state, and the serial engine as its master with the release questions going
// through a router; the engine polls every 80 ms with a 30 ms answer time-out.
// A connector registers with Router() and attaches to Engine(); Connect()
// then opens the line.
class TBusRig
{
public:
    TBusRig(TXmlTestEnv &env, TSoftware software, const TKmxPoint &point)
        : FOpened(FBus.Open())
    {
        const TIniFile ini = env.Ini();
        ini.WriteString(QStringLiteral("COM"), QStringLiteral("Timeout"), QStringLiteral("30"));
        ini.WriteString(QStringLiteral("COM"), QStringLiteral("Polling"), QStringLiteral("80"));
        ini.WriteString(QStringLiteral("ONLINE"), QStringLiteral("3"), QStringLiteral("0"));
        ini.WriteString(QStringLiteral("Administration"), QStringLiteral("Software"), QString::number(software));
        FBus.AddController('2', kgKmx3);
        FBus.SetPoint('2', 2, point);
        FEngine = std::make_unique<TBusMaster>(env.Context(), env.Connection());
        FEngine->SetOrderRequestDispatcher(&FRouter);
        FRouter.SetSinks(FEngine.get(), nullptr);
    }
    ~TBusRig() { FEngine->DisconnectByUser(); }

    TKmxBus &Bus() { return FBus; }
    TBusMaster &Engine() { return *FEngine; }
    TConnectorRouter &Router() { return FRouter; }
    QString ErrorText() const { return FOpened ? QStringLiteral("engine did not connect") : FBus.ErrorText(); }
    bool Connect() { return FOpened && FEngine->ConnectByUser(FBus.SlavePath(), QStringLiteral("9600")); }

private:
    TConnectorRouter FRouter;
    TKmxBus FBus;
    bool FOpened = false;
    std::unique_ptr<TBusMaster> FEngine;
};
