#pragma once
// A collector bar on the state of a test, 1000 points wide and shown, its freed badge
// timed by a clock the test moves.
#include "app/StateFixture.h"
#include "collector/CollectorView.h"
#include "common/AppServiceFakes.h"

#include <QApplication>

#include <memory>

namespace plenwick::test {

class CollectorBarTest : public StateTest {
protected:
    // Once the state holds its tree.
    void showBar() {
        bar = std::make_unique<CollectorView>(*state, clock);
        bar->resize(1000, CollectorView::kHeight);
        bar->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        bar.reset();
        StateTest::TearDown();
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::unique_ptr<CollectorView> bar;
};

} // namespace plenwick::test
