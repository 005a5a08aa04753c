// ColumnHeaderFixture.h - a drawing fixture that destroys the column header a test made.
#pragma once

#include "tests/draw/DrawFixture.h"

#include "framework/draw/ColumnHeader.h"

class ColumnHeaderTest : public DrawTest {
protected:
  void TearDown() override {
    VXDestroyColumnHeader(header);
    DrawTest::TearDown();
  }
  ColumnHeader header = nullptr;
};
