#pragma once
// A device manager of its own on a simulated bus, for the tests that plug
// devices and talk to them through the manager.

#include "QOVAIOManager.h"
#include "QOVAUpgradeManager.h"
#include "sim/SimBackend.h"
#include "sim/SimBus.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>

namespace support {

class SimManagerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        bus = sim::SimBus::create();
        platform::installBackend(std::make_shared<sim::SimBackend>(bus));
        manager = std::make_unique<QOVAIOManager>();
    }
    void TearDown() override
    {
        manager.reset();
        QOVAUpgradeManager::setSharedUpgradeManager(nullptr);
        QCoreApplication::processEvents();
    }

    std::shared_ptr<sim::SimBus> bus;
    std::unique_ptr<QOVAIOManager> manager;
};

} // namespace support
