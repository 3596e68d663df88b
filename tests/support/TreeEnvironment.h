#pragma once
// A test program's asset tree: made before the first test, made the asset root (tables loaded),
// and removed after the last. Register one with ::testing::AddGlobalTestEnvironment.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "support/FixtureTree.h"

namespace fixture {

class TreeEnvironment : public ::testing::Environment {
public:
    // `make` builds the tree; `ready` runs once it is the asset root.
    explicit TreeEnvironment(std::function<TempDir()> make, std::function<void()> ready = {})
        : make_(std::move(make)), ready_(std::move(ready)) {}
    void SetUp() override {
        tree_ = make_();
        useTree(tree_.path());
        if (ready_) ready_();
    }
    void TearDown() override { tree_ = TempDir(); }

private:
    std::function<TempDir()> make_;
    std::function<void()> ready_;
    TempDir tree_;
};

}  // namespace fixture
