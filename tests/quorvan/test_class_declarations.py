"""The classes the module declares: their order, bases and class-level state."""
import threading

import pytest


def test_the_fourteen_classes_exist_in_declaration_order_with_their_bases(quorvan):
    from http.server import BaseHTTPRequestHandler

    from kivy.app import App
    from kivy.uix.behaviors import ButtonBehavior
    from kivy.uix.boxlayout import BoxLayout
    from kivy.uix.floatlayout import FloatLayout
    from kivy.uix.label import Label
    from kivy.uix.screenmanager import Screen

    expected = [
        ("HyperlinkLabel", (Label,)), ("VideoCard", (ButtonBehavior, BoxLayout)), ("GameScreen", (FloatLayout,)),
        ("HumanPlayer", (object,)), ("OAuth_Callback_Local_Handler", (BaseHTTPRequestHandler,)),
        ("AndroidDeepLinkIntent", (object,)), ("MobileOAuth", (object,)), ("IOSMobileOAuth", (object,)),
        ("TourOverlay", (FloatLayout,)), ("TourController", (object,)), ("SplashScreen", (Screen,)),
        ("MultiPlayerScreen", (Screen,)), ("SinglePlayerScreen", (Screen,)), ("TabloraApp", (App,)),
    ]
    names = [name for name, _ in expected]
    declared = [name for name in vars(quorvan) if name in names]
    assert declared == names
    for name, bases in expected:
        cls = getattr(quorvan, name)
        assert cls.__bases__ == bases, name
        assert cls.__module__ == "QuorvCode.quorvan"


def test_game_screen_holds_the_shared_round_state_as_class_attributes(quorvan):
    screen = quorvan.GameScreen
    assert (screen.font_size, screen.card_width, screen.card_height) == (
        quorvan.FONT_SIZE, quorvan.CARD_WIDTH, quorvan.CARD_HEIGHT)
    assert (screen.overlap_step_width, screen.overlap_step_height) == (
        quorvan.overlap_step_width, quorvan.overlap_step_height)
    assert (screen.scale, screen.scale_x, screen.scale_y, screen.is_showing_bottom) == (1.0, 1.0, 1.0, 1)
    assert screen.deal_wait_time == quorvan.DEAL_WAIT_TIME == 0.2
    assert screen.trump_rank == quorvan.LEAD_RANK == "7"
    for name in ("human_player", "current_player", "host_player", "host_partner", "game_app", "game_state", "called_suit", "trump_suit"):
        assert getattr(screen, name) is None, name
    assert (screen.trick_in_progress, screen.trick_history, screen.bottom_cards, screen.translatable_widgets) == (
        [], [], [], [])
    assert screen.trick_history is not quorvan.trick_history
    assert (screen.total_attack_score, screen.is_called, screen.is_baguo, screen.num_card_selected) == (0, False, False, 0)
    assert (screen.assign_bottom_msg, screen.flush_msg) == ("", "")


def test_game_screen_widget_slots_are_per_instance_properties(quorvan, kivy_window):
    first, second = quorvan.GameScreen(), quorvan.GameScreen()
    first.message_label = "a label"
    assert second.message_label is None
    assert {"hand_layout", "play_button", "message_label", "score_label", "bottom_label", "called_label",
            "trump_label"} <= set(first.properties())
    assert first.bottom_label is None


def test_tour_overlay_properties_have_their_defaults_and_options(quorvan, kivy_window):
    one, other = quorvan.TourOverlay(), quorvan.TourOverlay()
    assert (list(one.target_rect), one.text, one.visible, one.panel_location, one.pad) == (
        [0, 0, 0, 0], "", False, "bottom", 12)
    # A new overlay is hidden at once, which turns touch interception off.
    assert quorvan.TourOverlay.intercept_touches.defaultvalue is True and one.intercept_touches is False
    one.panel_location = "top"
    assert other.panel_location == "bottom"
    with pytest.raises(ValueError):
        one.panel_location = "left"


def test_hyperlink_label_link_colour_default(quorvan, kivy_window):
    assert list(quorvan.HyperlinkLabel().link_color) == [0.2, 0.6, 1, 1]


def test_sign_in_flow_state_is_one_value_for_the_process(quorvan):
    handler = quorvan.OAuth_Callback_Local_Handler
    assert isinstance(handler.flow_lock, type(threading.Lock()))
    assert (handler.flow_active, handler.mode, handler.state_expected, handler.auth_code, handler.result,
            handler.auth_error) == (False, "code", None, None, None, None)
    assert quorvan.IOSMobileOAuth._active_instance is None
